#include "d_worker_open_protocol.h"

#include "open_protocol_timings.h"

#include <utilities/logging/d_utilities_log.h>

#include <openprotocollib/d_open_protocol_map.h>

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
const QString c_responseId = QStringLiteral("response_id");
const QString c_parameters = QStringLiteral("parameters");
const QString c_isSubscripted = QStringLiteral("is_subscripted");

constexpr int c_defaultPort = 4545;
constexpr int c_commandAccepted = 5;
constexpr int c_commandError = 4;
constexpr int c_lastResultUnsubscribe = 63;
//! The error code of MID 0004 that says a subscription to unsubscribe does not exist.
constexpr int c_subscriptionDoesNotExist = 10;

const QVariantMap c_failedConnect { { c_doneOk, false }, { c_connected, false } };

} // namespace

DWorkerOpenProtocol::DWorkerOpenProtocol(const QString &name)
    : DAbstractWorker(name)
{
    registerOpenProtocolTypes();
    declareFunction(QStringLiteral("connect"), DWorkerFunction(this, &DWorkerOpenProtocol::libConnect));
    declareFunction(QStringLiteral("disconnect"), DWorkerFunction(this, &DWorkerOpenProtocol::libDisconnect));
    declareFunction(QStringLiteral("sendMid"), DWorkerFunction(this, &DWorkerOpenProtocol::sendMid));
    declareFunction(QStringLiteral("sendMidSubscribe"), DWorkerFunction(this, &DWorkerOpenProtocol::sendMidSubscribe));
}

DWorkerOpenProtocol::~DWorkerOpenProtocol()
{
    // The link's destructor emits nothing, so the hooks need no undoing.
    m_answerHooks.clear();
    m_subscriptions.clear();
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
    out = { { c_doneOk, true }, { c_connected, false }, { c_orderId, QVariant::fromValue<qulonglong>(orderId) },
        { c_asyncResult, true } };
    return true;
}

bool DWorkerOpenProtocol::libDisconnect(quint64 orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(orderId)
    Q_UNUSED(in)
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
    const QVariantMap lost { { c_doneOk, true }, { c_connected, false } };
    if (getStatus() == CePsConnecting) {
        setAsyncResults(m_connectOrderId, lost);
    } else if (m_connectOrderId != 0) {
        // The "connect" order got its answer long ago; its requester still
        // has to hear that the link is gone.
        emit sigOrderAnswer(m_connectOrderId, lost);
    }
    DAbstractWorker::slotDisconnected();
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
    m_subscriptions.remove(orderId);
    const mid_ptr mid = buildMid(in);
    if (!mid)
        return false;
    if (!m_op_socket) {
        D_LOG(critical) << "DWorkerOpenProtocol::sendMidSubscribe: m_op_socket is null";
        return false;
    }
    const QVariant resultMid = in.value(c_midIdResult);
    const QVariant ackMid = in.value(c_midIdAck);
    hookAnswer(orderId, mid, [this, orderId, resultMid, ackMid](const mid_ptr &sent) {
        slotUpdateResultsSubscribe(orderId, sent, resultMid, ackMid);
    });
    if (!m_op_socket->sendMid(mid)) {
        dropAnswerHook(orderId);
        return false;
    }
    setAsyncResult(orderId, out);
    return true;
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
    if (mid->midNumber() == c_lastResultUnsubscribe && response->midNumber() == c_commandError) {
        // Unsubscribing from nothing leaves the controller as it was asked to be.
        const QByteArray error = response->getDataFields().value(-1);
        bool isNumber = false;
        const int code = error.size() >= 6 ? error.mid(4, 2).toInt(&isNumber) : -1;
        if (isNumber && code == c_subscriptionDoesNotExist) {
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
    if (!mid) {
        D_LOG(critical) << "ERROR: Null MID parameter";
        return;
    }
    QVariantMap results { { c_responseId, 0 }, { c_parameters, QVariantMap() } };
    const mid_ptr response = mid->getResponse();
    if (!response) {
        // Left unanswered, the subscription's order would hold the worker's
        // queue for good: the silence counts as a refusal.
        D_LOG(critical) << "DWorkerOpenProtocol::slotUpdateResultsSubscribe: response is null";
        results.insert(c_isSubscripted, false);
        setAsyncResults(orderId, results);
        return;
    }
    if (response->midNumber() == c_commandAccepted) {
        if (!m_op_socket) {
            D_LOG(critical) << "DWorkerOpenProtocol::slotUpdateResultsSubscribe: m_op_socket is null";
            return;
        }
        m_subscriptions.insert(orderId, { mid_id_result.toInt(), mid_id_ack, spindleOf(*mid) });
        results.insert(c_isSubscripted, true);
    } else {
        D_LOG(critical) << "ERROR: Open Protocol subscription request rejected";
        results.insert(c_isSubscripted, false);
    }
    setAsyncResults(orderId, results);
}

int DWorkerOpenProtocol::spindleOf(const DOpenProtocolMid &mid)
{
    return mid.getSpindleId() > 0 ? mid.getSpindleId() : 1;
}

void DWorkerOpenProtocol::onPushedMid(const mid_ptr &mid)
{
    if (!mid)
        return;
    const int spindle = spindleOf(*mid);
    QVariantMap parameters = convDataFieldsToVariantMap(mid->getDataFields());
    parameters.insert(QStringLiteral("spindleId"), mid->getSpindleId());
    const QVariantMap results { { c_responseId, mid->midNumber() }, { c_parameters, parameters } };
    QVariant ackMid;
    bool subscribed = false;
    bool delivered = false;
    for (auto it = m_subscriptions.cbegin(); it != m_subscriptions.cend(); ++it) {
        if (it->resultMid != mid->midNumber())
            continue;
        if (!subscribed)
            ackMid = it->ackMid;
        subscribed = true;
        // Another spindle's result is not this order's tightening. A blank
        // spindle names none: such a controller tells its spindles apart by
        // nothing, so every subscription of the MID hears the result.
        if (mid->getSpindleId() > 0 && it->spindle != spindle)
            continue;
        setAsyncResults(it.key(), results);
        delivered = true;
    }
    if (!subscribed)
        return;
    if (!delivered) {
        D_LOG(critical) << "WARNING: MID" << mid->midNumber() << "of spindle" << spindle
                        << "pushed, but no subscription is made for that spindle";
    }
    // Acknowledged all the same: the controller holds back its next result
    // until this one is taken.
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
    m_subscriptions.remove(orderId);
    dropAnswerHook(orderId);
    DAbstractWorker::sltStopOrder(orderId);
}

void DWorkerOpenProtocol::slotUnsubscribe()
{
    for (const QMetaObject::Connection &hook : qAsConst(m_answerHooks))
        disconnect(hook);
    m_answerHooks.clear();
    m_subscriptions.clear();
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
