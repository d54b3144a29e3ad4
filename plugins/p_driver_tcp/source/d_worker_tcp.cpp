#include "d_worker_tcp.h"

#include <utilities/d_utilities.h>

#include <QTcpSocket>
#include <QTimer>

namespace TcpDriver {

namespace {

const QString c_frame = QStringLiteral("frame");
const QString c_send = QStringLiteral("send");

} // namespace

DWorkerTcp::DWorkerTcp(const QString &name)
    : DAbstractWorker(name)
    , m_listenTimer(new QTimer(this))
{
    declareFunction(c_send, DWorkerFunction(this, &DWorkerTcp::cbSend));
    declareFunction(QStringLiteral("startListening"), DWorkerFunction(this, &DWorkerTcp::cbStartListening));
    declareFunction(QStringLiteral("stopListening"), DWorkerFunction(this, &DWorkerTcp::cbStopListening));
    declareFunction(QStringLiteral("setKeepAliveFonction"), DWorkerFunction(this, &DWorkerTcp::cbSetKeepAliveFrame));
    declareFunction(QStringLiteral("keepAliveFunction"), DWorkerFunction(this, &DWorkerTcp::cbKeepAliveFunction));

    connect(m_listenTimer, &QTimer::timeout, this, &DWorkerTcp::onListenTimerTimeout);

    // Armed by the base once the link is up: a lone carriage return.
    setKeepAliveFunction(c_send, { { c_frame, QString() } }, keepAliveInterval);
    setFrameCapacity(maxFrameBytes);
    m_clock.start();
    // A new link owes no answer to the requests of the old one.
    connect(m_socket, &QTcpSocket::connected, this, [this] { m_pending.clear(); });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { m_pending.clear(); });
}

bool DWorkerTcp::isConnected()
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QByteArray DWorkerTcp::encodeFrame(const QVariant &frame)
{
    return (frame.toString() + QLatin1Char('\r')).toLatin1();
}

QString DWorkerTcp::decodeChunk(const QByteArray &data)
{
    const int end = data.indexOf('\0');
    return QString::fromLatin1(end < 0 ? data : data.left(end)).trimmed();
}

DFrameLength DWorkerTcp::nextFrameLength(const QByteArray &pending) const
{
    return DFrameLength::endingWith('\r', pending);
}

QVariantMap DWorkerTcp::analyseReceivedData(const QByteArray &data)
{
    const QString text = decodeChunk(data);
    D_PLAIN_LOG(info) << "[TCP DRIVER] analyseReceivedData =" << text;
    return { { QStringLiteral("doneOk"), true }, { QStringLiteral("replyData"), text } };
}

void DWorkerTcp::frameReceived(const QByteArray &frame)
{
    const QVariantMap results = analyseReceivedData(frame);
    quint64 orderId = 0;
    if (!takeAnsweredRequest(&orderId))
        orderId = m_listenOrderId;
    if (orderId == 0) {
        D_LOG(warning) << "WARNING: [TCP DRIVER] a line that no order waits for is dropped:"
                       << results.value(QStringLiteral("replyData")).toString();
        return;
    }
    answerFrame(orderId, results);
}

void DWorkerTcp::expectAnswer(quint64 orderId, bool poll)
{
    // A poll is owed its line until the next poll is due at least.
    const int window = poll ? qMax(answerWindow, m_listenInterval) : answerWindow;
    m_pending.append({ orderId, m_clock.elapsed() + window });
}

bool DWorkerTcp::takeAnsweredRequest(quint64 *orderId)
{
    const qint64 now = m_clock.elapsed();
    while (!m_pending.isEmpty()) {
        const Request request = m_pending.takeFirst();
        // An unanswered request gives up its place once it is no longer awaited.
        if (request.deadline < now)
            continue;
        *orderId = request.orderId;
        return true;
    }
    return false;
}

bool DWorkerTcp::checkConnected()
{
    if (isConnected())
        return true;
    D_LOG(critical) << "ERROR: OrderId =" << currentOrderId() << ", Driver not connected!";
    return false;
}

bool DWorkerTcp::checkFrame(const QVariantMap &in)
{
    if (in.contains(c_frame))
        return true;
    D_LOG(critical) << "Request parameters does not contain frame";
    return false;
}

bool DWorkerTcp::writeBytes(const QByteArray &bytes)
{
    return m_socket && m_socket->write(bytes) == bytes.size();
}

void DWorkerTcp::armKeepAlive()
{
    // Armed while the link is down, it would fail run after run and, out of
    // retries, take a connection attempt under way for a lost link.
    if (isConnected())
        startKeepAliveFunction();
}

void DWorkerTcp::stopListening()
{
    if (m_listenTimer && m_listenTimer->isActive())
        m_listenTimer->stop();
    // Its polls are still owed their lines: those must answer nobody else.
    for (Request &request : m_pending) {
        if (request.orderId == m_listenOrderId)
            request.orderId = 0;
    }
    m_listenOrderId = 0;
}

void DWorkerTcp::failListening(const QString &details)
{
    const quint64 orderId = m_listenOrderId;
    stopListening();
    if (orderId != 0)
        failOrder(orderId, details);
}

bool DWorkerTcp::cbSend(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    if (!checkConnected() || !checkFrame(in))
        return false;
    if (!writeBytes(encodeFrame(in.value(c_frame)))) {
        D_LOG(critical) << "[DrvTcpWorker] Failed to send raw data";
        return false;
    }
    expectAnswer(orderId, false);
    setAsyncResult(orderId, out);
    return true;
}

bool DWorkerTcp::cbStartListening(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    if (!checkConnected() || !checkFrame(in))
        return false;
    // A second listening takes the place of the first, whose polls are answered to nobody.
    if (m_listenOrderId != orderId)
        stopListening();
    m_listenOrderId = orderId;
    m_listenFrame = encodeFrame(in.value(c_frame));
    const QString intervalKey = QStringLiteral("interval");
    const int interval = in.contains(intervalKey) ? in.value(intervalKey).toInt() : defaultListenInterval;
    if (!m_listenTimer) {
        D_LOG(critical) << "[TCP DRIVER] listening timer is null";
        return false;
    }
    if (interval <= 0) {
        D_LOG(critical) << "[TCP DRIVER] listening timeout value is invalid";
        // Armed without polling: an earlier listening's timer must not go on writing the new frame.
        m_listenTimer->stop();
        return true;
    }
    m_listenInterval = interval;
    m_listenTimer->start(interval);
    setAsyncResults(m_listenOrderId, out);
    return true;
}

void DWorkerTcp::sltStopOrder(qulonglong orderId)
{
    // The command sends "stopListening" right before it finishes, and its
    // finish may keep that instruction from leaving: the end of the
    // listening order must end the polling by itself.
    if (orderId != 0 && orderId == m_listenOrderId)
        stopListening();
    DAbstractWorker::sltStopOrder(orderId);
}

bool DWorkerTcp::cbStopListening(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(orderId)
    Q_UNUSED(in)
    Q_UNUSED(out)
    stopListening();
    return true;
}

void DWorkerTcp::onListenTimerTimeout()
{
    if (!checkConnected()) {
        failListening(QStringLiteral("Link down"));
        return;
    }
    if (m_listenOrderId == 0) {
        stopListening();
        return;
    }
    if (!writeBytes(m_listenFrame)) {
        D_LOG(critical) << "[DrvTcpWorker] Failed to send raw data, lsitening failed";
        failListening(QStringLiteral("Polling failed"));
        return;
    }
    expectAnswer(m_listenOrderId, true);
}

bool DWorkerTcp::cbSetKeepAliveFrame(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    if (!checkFrame(in))
        return false;
    // "send" ends the frame with its carriage return: one more here would
    // put an empty command line on the wire at every keep-alive.
    resetKeepAliveFunction(c_send, { { c_frame, in.value(c_frame).toString() } }, keepAliveInterval);
    setAsyncResult(orderId, out);
    armKeepAlive();
    return true;
}

bool DWorkerTcp::cbKeepAliveFunction(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(orderId)
    Q_UNUSED(in)
    Q_UNUSED(out)
    const bool connected = isConnected();
    setAsyncResults(
        m_connectOrderId, { { QStringLiteral("doneOk"), true }, { QStringLiteral("connected"), connected } });
    return connected;
}

} // namespace TcpDriver
