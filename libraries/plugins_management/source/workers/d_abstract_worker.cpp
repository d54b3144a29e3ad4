/*
 * Runs orders for a device over one TCP socket: it connects, cuts what arrives into frames and
 * hands each frame's analysis to the order that runs. Orders enter through sltStartOrder() and are
 * queued in the worker data, which also holds the status, the declared functions and the
 * keep-alive state. Bytes go from slotReadyRead() through m_frames and takeWholeFrames() to
 * frameReceived(). A connect order gets its outcome later, when the socket connects, fails or runs
 * out of attempts. Derived workers supply the frame length and the analysis.
 */
#include <plugins_management/workers/d_abstract_worker.h>

#include <utilities/kernel/d_timer.h>
#include <utilities/d_utilities.h>
#include "d_worker_data.h"

#include <QTcpSocket>

namespace {

const QString c_host = QStringLiteral("host");
const QString c_port = QStringLiteral("port");
const QString c_timeout = QStringLiteral("timeout");
const QString c_httpPort = QStringLiteral("httpPort");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_connected = QStringLiteral("connected");
const QString c_orderId = QStringLiteral("orderId");
const QString c_asyncResult = QStringLiteral("asyncResult");

const int c_connectAttempts = 5;
const int c_defaultTimeout = 2000;
const int c_windowFactor = 10;
const int c_registerKeepAliveInterval = 2000;
const int c_nestedInterval = 5000;
const int c_defaultFrameCapacity = 65536;
//! The most bytes of a dropped stream that a log line shows.
const int c_loggedBytes = 64;

// Two bytes 0A FF read "0A:FF". Longer input is cut to 64 bytes, which gives 191 characters, and
// "..." marks the cut.
QByteArray loggable(const QByteArray &bytes)
{
    QByteArray text = bytes.left(c_loggedBytes).toHex(':').toUpper();
    if (bytes.size() > c_loggedBytes)
        text += "...";
    return text;
}

// What the socket may hold unread.
constexpr qint64 c_socketReadBufferSize = 64 * 1024;

quint16 portOf(const QVariant &value)
{
    return quint16(value.toUInt());
}

} // namespace

// The frame buffer asks nextFrameLength() through a lambda at the time bytes are cut, so a derived
// worker's override is used although this constructor runs before the derived one.
DAbstractWorker::DAbstractWorker(const QString &name)
    : DObject(QStringLiteral("DAbsWrkr"), QString(), name, nullptr)
    , m_socket(new QTcpSocket(this))
    , m_connectAttempts(c_connectAttempts)
    , m_connectionTimer(new DTimer(QStringLiteral("DAbstractWorker::m_connectionTimer"), this))
    , m_data(new DWorkerData(this))
    , m_frames(c_defaultFrameCapacity, [this](const QByteArray &pending) { return nextFrameLength(pending); })
{
    m_connectionTimer->setSingleShot(true);
    connect(m_connectionTimer, &QTimer::timeout, this, &DAbstractWorker::cbConnectionTimeout);

    // Declared through m_data, which must exist by now: without it hasData() logs an error and
    // nothing is declared.
    declareFunction(QStringLiteral("connect"), DWorkerFunction(this, &DAbstractWorker::cbConnect));
    declareFunction(QStringLiteral("disconnect"), DWorkerFunction(this, &DAbstractWorker::cbDisconnect));
    declareFunction(QStringLiteral("stopInstruction"), DWorkerFunction(this, &DAbstractWorker::cbStopInstruction));

    // What the peer sends waits in the system's buffers, not in ours, while
    // the worker is busy: a peer that floods fills its own connection.
    m_socket->setReadBufferSize(c_socketReadBufferSize);
    connect(m_socket, &QTcpSocket::readyRead, this, &DAbstractWorker::slotReadyRead);
    connect(m_socket, &QTcpSocket::connected, this, &DAbstractWorker::slotConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &DAbstractWorker::slotDisconnected);
    connect(m_socket, &QTcpSocket::hostFound, this, &DAbstractWorker::slotHostFound);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &DAbstractWorker::slotError);
    connect(m_socket, &QTcpSocket::stateChanged, this, &DAbstractWorker::slotStateChanged);

    setStatus(CePsStarted);
}

// The derived worker is gone by now: a socket closing from here on must not reach its overrides.
DAbstractWorker::~DAbstractWorker()
{
    if (m_socket) {
        // Cut off before abort(), which can emit disconnected() while it runs.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

// Logs each time it fails, so the callers need only return a neutral value such as 0 or an empty
// map.
bool DAbstractWorker::hasData() const
{
    if (m_data)
        return true;
    D_LOG(critical) << "ERROR: undefined worker data pointer";
    return false;
}

QVariantMap DAbstractWorker::analyseReceivedData(const QByteArray &data)
{
    Q_UNUSED(data)
    return QVariantMap();
}

// By default all pending bytes are one frame: 12 bytes waiting make a frame of 12. A protocol
// whose frames can arrive split or joined has to override this.
DFrameLength DAbstractWorker::nextFrameLength(const QByteArray &pending) const
{
    return DFrameLength::of(pending.size());
}

void DAbstractWorker::receivedBytesRefused(const QByteArray &bytes)
{
    Q_UNUSED(bytes)
}

// slotReadyRead() also takes the capacity as its largest single read, so with 1024 it reads at
// most 1024 bytes at a time.
void DAbstractWorker::setFrameCapacity(int bytes)
{
    m_frames.setCapacity(bytes);
}

void DAbstractWorker::discardReceivedBytes()
{
    dropPartialFrame();
    if (!m_socket)
        return;
    // Counted as taken in, as every byte read is, and dropped with no word: they answer nothing now.
    m_frames.append(m_socket->readAll());
    m_frames.clear();
}

void DAbstractWorker::dropPartialFrame()
{
    // Ends the quiet spell of takeWholeFrames(): the next refused bytes are logged again.
    m_refusingBytes = false;
    const QByteArray dropped = m_frames.clear();
    if (!dropped.isEmpty())
        D_LOG(warning) << "WARNING: an incomplete frame of" << dropped.size()
                       << "bytes is dropped, bytes =" << loggable(dropped).constData();
}

bool DAbstractWorker::declareFunction(const QString &commandName, const DWorkerFunction &function)
{
    return hasData() && m_data->declareFunction(commandName, function);
}

ILocalWorker::EnPluginStatus DAbstractWorker::getStatus() const
{
    return hasData() ? m_data->status() : EnPluginStatus(0);
}

void DAbstractWorker::setStatus(EnPluginStatus status)
{
    if (hasData())
        m_data->setStatus(status);
}

quint64 DAbstractWorker::currentOrderId() const
{
    return hasData() ? m_data->currentOrderId() : 0;
}

QVariantMap DAbstractWorker::getCurrentOrderParameters()
{
    return hasData() ? m_data->currentOrderParameters() : QVariantMap();
}

// Tells the caller that the order is under way, not finished: "doneOk" true together with
// "asyncResult" true. The real results follow through setAsyncResults() under the same order id.
void DAbstractWorker::setAsyncResult(qulonglong orderId, QVariantMap &out)
{
    out = { { c_doneOk, true }, { c_orderId, QVariant::fromValue<qulonglong>(orderId) }, { c_asyncResult, true } };
    setStatus(CePsWaitingAnswer);
}

void DAbstractWorker::setAsyncResults(qulonglong orderId, const QVariantMap &results)
{
    if (hasData())
        m_data->queueAnswer(orderId, results);
}

void DAbstractWorker::setFailureClock(const std::function<qint64()> &clock)
{
    if (hasData())
        m_data->setFailureClock(clock);
}

// While the link is down only "connect" is queued. "disconnect" is run at once if
// closesADownLink() allows it, and otherwise fails like the rest, with "Connection" set to
// "Undone".
void DAbstractWorker::sltStartOrder(qulonglong orderId, const QString &commandName, const QVariantMap &parameters,
                                    int timeout)
{
    if (!hasData())
        return;
    if (!isConnected() && commandName == QLatin1String("disconnect") && closesADownLink()) {
        closeDownLink(orderId, parameters);
        return;
    }
    if (!isConnected() && commandName != QLatin1String("connect")) {
        emit sigOrderError(orderId, { { QStringLiteral("Connection"), QStringLiteral("Undone") } });
        return;
    }
    m_data->addOrder(orderId, commandName, parameters, timeout);
}

void DAbstractWorker::closeDownLink(qulonglong orderId, const QVariantMap &parameters)
{
    // What its caller asks for is already so: the link is down. What may be left of it (an attempt under way,
    // a worker that keeps trying by itself) is closed by the worker's own "disconnect", run at once rather
    // than queued, since the queue waits for a link that will not come. Nothing went wrong: it is done.
    const DWorkerFunction function = m_data->function(QStringLiteral("disconnect"));
    QVariantMap out;
    // A missing function and one that returns false end alike, as an order error.
    const bool doneOk = !function.isEmpty() && function(orderId, parameters, out);
    // The link was down before: it is not being taken down now.
    if (doneOk)
        setStatus(CePsDisconnected);
    // Written after the function ran and over its own entries of the same name, so they show the
    // link as it is now. The answer goes out before the done or error signal.
    out.insert(c_doneOk, doneOk);
    out.insert(QStringLiteral("disconnected"), !isConnected());
    emit sigOrderAnswer(orderId, out);
    if (doneOk)
        emit sigOrderDone(orderId, { { c_doneOk, true }, { QStringLiteral("errorCode"), 0 } });
    else
        emit sigOrderError(orderId, { { QStringLiteral("errDetails"), QStringLiteral("The link could not be closed") } });
}

void DAbstractWorker::startOrderFromDestination(qulonglong orderId, const QString &commandName,
                                                const QVariantMap &parameters, int timeout)
{
    if (!hasData())
        return;
    // Reached from the event loop: a free worker runs the order in this turn, not in the next one.
    const bool outer = m_data->setRunOnArrival(true);
    sltStartOrder(orderId, commandName, parameters, timeout);
    // The earlier value is put back, not a plain false, so that a call nested in another leaves
    // the outer one's setting alone.
    m_data->setRunOnArrival(outer);
}

void DAbstractWorker::sltStopOrder(qulonglong orderId)
{
    if (hasData())
        m_data->haltOrder(orderId);
}

void DAbstractWorker::failOrder(qulonglong orderId, const QString &details)
{
    if (hasData())
        m_data->failOrder(orderId, details);
}

bool DAbstractWorker::cbStopInstruction(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(orderId)
    bool ok = false;
    // A missing or non-numeric "orderId" makes ok false and stops nothing. An id of 0 is accepted
    // and stops nothing either.
    const qulonglong target = in.value(c_orderId).toULongLong(&ok);
    if (!hasData())
        ok = false;
    else if (ok && target != 0)
        m_data->haltOrder(target);
    out = { { c_doneOk, ok } };
    return ok;
}

// Starts a connection and returns before its outcome is known: the answer says "connected" false
// and "asyncResult" true, and deliverConnectionOutcome() later reports to this order id. The old
// link and its partial frame are dropped first.
bool DAbstractWorker::cbConnect(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    setStatus(CePsConnecting);
    m_socket->abort();
    dropPartialFrame();
    // These are retries: the first attempt, made below, does not use one up, so a silent host is
    // tried 6 times.
    m_connectAttempts = c_connectAttempts;

    const QString host = in.value(c_host, QStringLiteral("127.0.0.1")).toString();
    const quint16 port = portOf(in.value(c_port, 502));
    const int timeout = in.value(c_timeout, c_defaultTimeout).toInt();
    const QString keepAliveFunction = in.value(QStringLiteral("keepAliveFunction")).toString();
    const QString keepAliveRegister = in.value(QStringLiteral("keepAliveFunctionRegister")).toString();
    // Both names are needed; with either one empty the keep-alive function is left as it is.
    if (!keepAliveFunction.isEmpty() && !keepAliveRegister.isEmpty())
        resetKeepAliveFunction(keepAliveFunction,
                               { { QStringLiteral("register"), keepAliveRegister },
                                 { QStringLiteral("keepAliveFunction"), keepAliveFunction },
                                 { QStringLiteral("dataSize"), 1 } },
                               c_registerKeepAliveInterval);

    // Kept because retryConnection() runs without the order's parameters. An "httpPort" from an
    // earlier connect stays when this one gives none.
    m_connectionParameters.insert(c_host, host);
    m_connectionParameters.insert(c_port, int(port));
    m_connectionParameters.insert(c_timeout, timeout);
    if (in.contains(c_httpPort))
        m_connectionParameters.insert(c_httpPort, int(portOf(in.value(c_httpPort))));

    // Taken before the attempt: a refusal can be reported while the attempt starts.
    const qulonglong previousOrderId = m_connectOrderId;
    m_connectOrderId = orderId;
    if (!connectToHost()) {
        // No attempt was started, so a later outcome still belongs to the earlier order.
        m_connectOrderId = previousOrderId;
        return false;
    }
    out = { { c_doneOk, true },
            { c_connected, false },
            { c_orderId, QVariant::fromValue<qulonglong>(orderId) },
            { c_asyncResult, true } };
    return true;
}

bool DAbstractWorker::connectToHost()
{
    if (!m_connectionTimer) {
        D_LOG(critical) << "ERROR: connection timer is not valid";
        return false;
    }
    // On a retry the single-shot timer has already stopped, so the call gets past this test and
    // opens a new window.
    if (m_connectionTimer->isActive())
        return true;
    const QString host = m_connectionParameters.value(c_host).toString();
    const quint16 port = portOf(m_connectionParameters.value(c_port));
    const int timeout = m_connectionParameters.value(c_timeout).toInt();
    // The window is ten times the timeout: 2000 ms gives an attempt 20000 ms, so 6 attempts at a
    // silent host take 120 seconds.
    m_connectionTimer->start(c_windowFactor * timeout);
    m_socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
    return true;
}

void DAbstractWorker::cbConnectionTimeout()
{
    switch (m_socket->state()) {
    case QAbstractSocket::ConnectedState:
        setStatus(CePsConnected);
        deliverConnectionOutcome(true, true);
        return;
    case QAbstractSocket::ConnectingState:
        // The pending attempt is ended so that the retry starts from an unconnected socket.
        m_socket->abort();
        break;
    default:
        break;
    }
    retryConnection();
}

void DAbstractWorker::retryConnection()
{
    if (m_connectAttempts > 0 && connectToHost()) {
        --m_connectAttempts;
        return;
    }
    // The host never answered: an outcome all the same, not an error of the exchange.
    setStatus(CePsFailure);
    deliverConnectionOutcome(true, false);
}

// The pair tells three outcomes apart: true and true is a link, true and false a host that never
// answered within the attempts, false and false a socket error. They go to the order id that
// cbConnect() stored.
void DAbstractWorker::deliverConnectionOutcome(bool doneOk, bool connected)
{
    if (hasData())
        m_data->deliverResults(m_connectOrderId, { { c_doneOk, doneOk }, { c_connected, connected } });
}

void DAbstractWorker::slotConnected()
{
    // Otherwise the window would lapse later and cbConnectionTimeout() would report the connection
    // a second time.
    if (m_connectionTimer && m_connectionTimer->isActive())
        m_connectionTimer->stop();
    // Nothing of an earlier link may start the first frame of this one.
    dropPartialFrame();
    setStatus(CePsConnected);
    if (hasData())
        m_data->keepAliveEvent(DWorkerData::CeKaStart, QString(), QVariantMap(), c_nestedInterval);
    deliverConnectionOutcome(true, true);
}

bool DAbstractWorker::cbDisconnect(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(orderId)
    setStatus(CePsDisconnecting);
    const int timeout = in.value(c_timeout, c_defaultTimeout).toInt();
    // An attempt under way ends here too: its window must not start another one.
    if (m_connectionTimer)
        m_connectionTimer->stop();
    // With the count at 0, retryConnection() can only report failure, not dial again.
    m_connectAttempts = 0;
    // On a live link abort() makes slotDisconnected() run here, before the lines below. On a link
    // already down no such signal comes, which is why closeDownLink() sets the status itself.
    m_socket->abort();
    m_socket->close();
    bool doneOk = true;
    // Waits only if the socket is still not unconnected after abort(); a wait that runs out makes
    // the order fail.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        doneOk = m_socket->waitForDisconnected(timeout);
    out.insert(c_doneOk, doneOk);
    out.insert(QStringLiteral("disconnected"), m_socket->state() == QAbstractSocket::UnconnectedState);
    if (!doneOk)
        setStatus(CePsFailure);
    return doneOk;
}

void DAbstractWorker::slotDisconnected()
{
    dropPartialFrame();
    setStatus(CePsDisconnected);
    if (hasData())
        m_data->keepAliveEvent(DWorkerData::CeKaStop, QString(), QVariantMap(), c_nestedInterval);
}

// A socket error ends the attempt for good: stopping the timer keeps retryConnection() from
// running, so the remaining attempts serve only hosts that stay silent.
void DAbstractWorker::slotError(QAbstractSocket::SocketError err)
{
    Q_UNUSED(err)
    if (m_connectionTimer && m_connectionTimer->isActive())
        m_connectionTimer->stop();
    setStatus(CePsFailure);
    deliverConnectionOutcome(false, false);
}

void DAbstractWorker::slotReadyRead()
{
    if (!hasData())
        return;
    // Taken in pieces no larger than the frames may keep, so that a flood
    // is cut into frames, or refused, as it is read.
    while (m_socket && m_socket->bytesAvailable() > 0) {
        m_frames.append(m_socket->read(m_frames.capacity()));
        takeWholeFrames();
    }
}

// Loops until the buffer reports Incomplete, since one read can hold several frames: two whole
// frames and a half give two frameReceived() calls, and the half waits for more bytes.
void DAbstractWorker::takeWholeFrames()
{
    QByteArray bytes;
    for (;;) {
        const DFrameBuffer::Outcome outcome = m_frames.takeNext(&bytes);
        switch (outcome) {
        case DFrameBuffer::Incomplete:
            return;
        case DFrameBuffer::Frame:
            m_refusingBytes = false;
            frameReceived(bytes);
            break;
        case DFrameBuffer::Garbage:
        case DFrameBuffer::Oversized:
            // One line for a whole stream of garbage, not one per read of it.
            if (!m_refusingBytes)
                logRefusedBytes(outcome, bytes);
            // Stays set over further reads until a whole frame arrives or dropPartialFrame() runs.
            m_refusingBytes = true;
            receivedBytesRefused(bytes);
            break;
        }
    }
}

void DAbstractWorker::frameReceived(const QByteArray &frame)
{
    // Delivered to the order that runs now, in arrival order.
    answerFrame(currentOrderId(), analyseReceivedData(frame));
}

void DAbstractWorker::answerFrame(qulonglong orderId, const QVariantMap &results)
{
    if (hasData())
        m_data->answerRun(orderId, results);
}

void DAbstractWorker::logRefusedBytes(DFrameBuffer::Outcome outcome, const QByteArray &bytes)
{
    if (outcome == DFrameBuffer::Oversized) {
        D_LOG(critical) << "ERROR: a received frame exceeds" << m_frames.capacity()
                        << "bytes and is dropped, size held =" << bytes.size()
                        << ", bytes =" << loggable(bytes).constData();
    } else {
        D_LOG(critical) << "ERROR: received bytes that start no frame are dropped, size =" << bytes.size()
                        << ", bytes =" << loggable(bytes).constData()
                        << "; more refused bytes go unlogged until a whole frame comes";
    }
}

void DAbstractWorker::slotHostFound()
{
}

void DAbstractWorker::slotStateChanged(QAbstractSocket::SocketState newState)
{
    Q_UNUSED(newState)
}

void DAbstractWorker::setKeepAliveFunction(const QString &name, const QVariantMap &parameters, int interval)
{
    if (hasData())
        m_data->keepAliveEvent(DWorkerData::CeKaSet, name, parameters, interval);
}

void DAbstractWorker::resetKeepAliveFunction(const QString &name, const QVariantMap &parameters, int interval)
{
    if (!hasData())
        return;
    // Idle goes first: in the other order it would reach the worker data after the new function
    // was set.
    m_data->keepAliveEvent(DWorkerData::CeKaIdle, QString(), QVariantMap(), 0);
    m_data->keepAliveEvent(DWorkerData::CeKaSet, name, parameters, interval);
}

void DAbstractWorker::startKeepAliveFunction()
{
    if (hasData())
        m_data->keepAliveEvent(DWorkerData::CeKaStart, QString(), QVariantMap(), c_nestedInterval);
}

// A failed keep-alive means the peer no longer answers though the socket still counts as
// connected, so the link is taken down here. With the link already down there is nothing to close
// and no error is sent.
void DAbstractWorker::sltKeepAliveResult(qulonglong orderId, bool doneOk)
{
    if (doneOk || !isConnected())
        return;
    // slotDisconnected() runs inside abort(), so the status is changed and the keep-alive stopped
    // before the error goes out.
    m_socket->abort();
    m_socket->close();
    emit sigOrderError(orderId, { { QStringLiteral("keepAlive"), QStringLiteral("Failure") } });
}
