/*
 * Runs one controller link as a state machine driven by socket signals and four single-shot
 * timers. An attempt goes from Idle through Connecting and Handshake to Connected, and loseLink()
 * is the way back to Idle from each of them. Incoming bytes pass through the frame reader and
 * fromFrame() to handleMid(), which settles the handshake, completes the outstanding request or
 * hands the message on. Outgoing requests wait in m_queue until m_outstanding is empty, so one
 * answer timer is enough. Signals can re-enter the link, so state is updated before they are
 * emitted.
 */
#include <openprotocollib/d_open_protocol.h>

#include "d_open_protocol_frame.h"
#include <openprotocollib/d_open_protocol_map.h>
#include "open_protocol_log.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcOpenProtocol, "station.openprotocol")

namespace {

constexpr int c_communicationStart = 1;
constexpr int c_communicationStartAck = 2;
constexpr int c_commandError = 4;
constexpr int c_commandAccepted = 5;
constexpr int c_keepAlive = 9999;
//! The errors of MID 0004 that refuse a revision: 97 as Open Protocol names it, 98 as some controllers answer.
constexpr int c_revisionUnsupported = 97;
constexpr int c_revisionRefused = 98;
//! The newest revision of MID 0001 asked for when the configured one is refused.
constexpr int c_newestStartRevision = 6;

// Guards the factory, which is shared by the whole process while links may be made on different
// threads.
QMutex s_socketFactoryLock;
DOpenProtocol::SocketFactory s_socketFactory;

QTcpSocket *makeSocket(QObject *parent)
{
    // Held while the factory runs, and the mutex is not recursive: a factory must not call
    // setSocketFactory() or make another link. A factory that returns null gets the plain
    // QTcpSocket instead.
    QMutexLocker locker(&s_socketFactoryLock);
    QTcpSocket *socket = s_socketFactory ? s_socketFactory(parent) : nullptr;
    return socket ? socket : new QTcpSocket(parent);
}

//! The MID number that an acceptance or error names in its first four data characters.
int namedMid(const DOpenProtocolMid &mid)
{
    // Data "000197" gives 1 here; startRefused() reads the error code, 97, from the two characters
    // after it.
    return OpenProtocolFrame::digits(mid.data().left(4));
}

} // namespace

DOpenProtocol::DOpenProtocol(QObject *parent)
    : DOpenProtocol(DOpenProtocolTimings(), parent)
{
}

DOpenProtocol::DOpenProtocol(const DOpenProtocolTimings &timings, QObject *parent)
    : QObject(parent)
    , m_timings(timings)
    , m_socket(makeSocket(this))
    , m_reader(new DOpenProtocolFrameReader)
{
    registerOpenProtocolTypes();
    for (QTimer *timer : { &m_connectTimer, &m_answerTimer, &m_keepAliveTimer, &m_aliveTimer })
        timer->setSingleShot(true);
    m_connectTimer.setInterval(m_timings.connectMs);
    m_answerTimer.setInterval(m_timings.answerMs);
    m_aliveTimer.setInterval(m_timings.answerMs);
    m_keepAliveTimer.setInterval(m_timings.keepAliveMs);

    connect(m_socket, &QTcpSocket::connected, this, &DOpenProtocol::onSocketConnected);
    // A controller that floods fills its own connection, not the station's memory.
    m_socket->setReadBufferSize(64 * 1024);
    connect(m_socket, &QTcpSocket::readyRead, this, &DOpenProtocol::onReadyRead);
    // A failing socket may report both an error and a disconnection. Both end in loseLink(), where
    // the first one moves the state to Idle and the second finds nothing left to do.
    connect(m_socket, &QTcpSocket::disconnected, this, &DOpenProtocol::loseLink);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        qCWarning(lcOpenProtocol) << "Open Protocol: socket error" << error << m_socket->errorString();
        loseLink();
    });
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        qCWarning(lcOpenProtocol) << "Open Protocol: no communication start answer within" << m_connectTimer.interval()
                                  << "ms";
        loseLink();
    });
    // An empty answer stands for the time-out. It ends this request only: the link stays connected
    // and the next queued request goes out.
    connect(&m_answerTimer, &QTimer::timeout, this, [this] { completeRequest(mid_ptr()); });
    connect(&m_keepAliveTimer, &QTimer::timeout, this, &DOpenProtocol::sendKeepAlive);
    connect(&m_aliveTimer, &QTimer::timeout, this, [this] {
        qCWarning(lcOpenProtocol) << "Open Protocol: the controller is silent, link lost";
        loseLink();
    });
}

DOpenProtocol::~DOpenProtocol()
{
    // Cut before the abort, whose disconnected signal would otherwise run loseLink() and emit from
    // an object being destroyed.
    m_socket->disconnect(this);
    m_socket->abort();
}

bool DOpenProtocol::doConnect(QString &host, int opRev, int port)
{
    if (host.isEmpty() || port < 1 || port > 65535 || m_state != State::Idle)
        return false;
    // The configured revision first, then the ones most controllers speak, newest first.
    m_startRevisions = { opRev >= 1 && opRev <= 999 ? opRev : 1 };
    // The configured revision is not repeated: opRev 3 gives 3, 6, 5, 4, 2, 1, while opRev 0 falls
    // back to 1 and gives 1, 6, 5, 4, 3, 2.
    for (int revision = c_newestStartRevision; revision >= 1; --revision) {
        if (!m_startRevisions.contains(revision))
            m_startRevisions.append(revision);
    }
    m_startIndex = 0;
    m_reader->clear();
    // Set before connectToHost(), because onSocketConnected() ignores a connection reported in any
    // other state.
    m_state = State::Connecting;
    m_connectTimer.start();
    m_socket->connectToHost(host, quint16(port));
    return true;
}

bool DOpenProtocol::isConnected() const
{
    return m_state == State::Connected;
}

int DOpenProtocol::startRevision() const
{
    return m_startRevisions.value(m_startIndex, 1);
}

int DOpenProtocol::pendingBytes() const
{
    return m_reader->size();
}

void DOpenProtocol::dropPending()
{
    // Only the request side is reset; the keep-alive and alive timers run on, so the link is still
    // watched. An acceptance that comes late for a dropped request finds nothing outstanding and
    // is logged and dropped by handleMid().
    m_answerTimer.stop();
    m_queue.clear();
    m_outstanding.reset();
    m_reader->clear();
}

bool DOpenProtocol::sendMid(mid_ptr mid)
{
    if (!mid || m_state != State::Connected)
        return false;
    // Such a message bypasses the queue, so it can reach the controller ahead of requests queued
    // earlier.
    if (!mid->expectsAnswer()) {
        write(*mid);
        return true;
    }
    m_queue.append(mid);
    sendNext();
    return true;
}

void DOpenProtocol::setSocketFactory(const SocketFactory &factory)
{
    QMutexLocker locker(&s_socketFactoryLock);
    s_socketFactory = factory;
}

void DOpenProtocol::onSocketConnected()
{
    if (m_state != State::Connecting)
        return;
    m_state = State::Handshake;
    sendStart();
}

void DOpenProtocol::sendStart()
{
    // Relies on the table holding this number and on doConnect() keeping every revision within
    // 1..999, since create() returns an empty pointer outside that range.
    write(*DOpenProtocolMap::factory(c_communicationStart)->create(startRevision(), DataFields(), 0));
}

void DOpenProtocol::startRefused(const mid_ptr &refusal)
{
    const int code = OpenProtocolFrame::digits(refusal->data().mid(4, 2));
    const bool revisionRefused = code == c_revisionUnsupported || code == c_revisionRefused;
    if (revisionRefused && m_startIndex + 1 < m_startRevisions.size()) {
        const int refused = startRevision();
        ++m_startIndex;
        qCWarning(lcOpenProtocol).noquote()
            << QStringLiteral("Open Protocol: communication start refused in revision %1 (error %2), asking in revision %3")
                   .arg(refused)
                   .arg(code)
                   .arg(startRevision());
        // Each further revision gets the full connectMs again, so an attempt that is refused
        // several times can last longer than one interval.
        m_connectTimer.start();
        sendStart();
        return;
    }
    if (revisionRefused)
        qCWarning(lcOpenProtocol) << "Open Protocol: communication start refused in every revision:"
                                  << refusal->toQString();
    else
        qCWarning(lcOpenProtocol) << "Open Protocol: communication start refused:" << refusal->toQString();
    loseLink();
}

void DOpenProtocol::onReadyRead()
{
    // What has come, in one block of its size: readAll() of a socket makes a
    // block of the read-buffer size (16 KiB) and more before cutting it down.
    const QByteArray bytes = m_socket->read(m_socket->bytesAvailable());
    m_receivedBytes += bytes.size();
    // One read may complete several frames or none. The list is a local copy, so a handler that
    // clears the reader through loseLink() or dropPending() does not disturb the loop below.
    const QList<QByteArray> frames = m_reader->feed(bytes);
    // Anything that arrives shows the controller is alive.
    if (!frames.isEmpty())
        m_aliveTimer.stop();
    const QPointer<DOpenProtocol> self(this);
    for (const QByteArray &frame : frames) {
        const mid_ptr mid = DOpenProtocolMid::fromFrame(frame);
        if (!mid) {
            qCWarning(lcOpenProtocol) << "Open Protocol: malformed frame dropped" << frame;
            continue;
        }
        handleMid(mid);
        // A listener may have deleted this link or ended it.
        if (!self || m_state == State::Idle)
            return;
    }
}

void DOpenProtocol::handleMid(const mid_ptr &mid)
{
    const int number = mid->midNumber();
    if (m_state == State::Handshake) {
        if (number == c_communicationStartAck) {
            m_connectTimer.stop();
            // Connected before the signal, so that a listener can call sendMid() from its slot at
            // once.
            m_state = State::Connected;
            m_keepAliveTimer.start();
            if (m_startIndex > 0)
                qCInfo(lcOpenProtocol) << "Open Protocol: communication started in revision" << startRevision();
            emit connected();
            sendNext();
        } else if (number == c_commandError && namedMid(*mid) == c_communicationStart) {
            startRefused(mid);
        }
        return;
    }
    if (m_state != State::Connected)
        return;
    // Tested before the filters below, as an acceptance or error that names the outstanding
    // request has to complete it rather than be dropped as stray.
    if (m_outstanding && isAnswer(m_outstanding, mid)) {
        completeRequest(mid);
        return;
    }
    if (number == c_keepAlive)
        return;
    if (number == c_commandError || number == c_commandAccepted) {
        qCWarning(lcOpenProtocol) << "Open Protocol: answer to no request dropped:" << mid->toQString();
        return;
    }
    emit onSubscription(mid);
}

bool DOpenProtocol::isAnswer(const mid_ptr &request, const mid_ptr &incoming) const
{
    const int number = incoming->midNumber();
    // Acceptance and error are matched by the number they carry: MID 0005 with data "0042" answers
    // request 42. A reply of its own is matched by the number the table gives.
    if (number == c_commandError || number == c_commandAccepted)
        return namedMid(*incoming) == request->midNumber();
    const DOpenProtocolMidFactory *factory = DOpenProtocolMap::factory(request->midNumber());
    return factory && factory->answer() == DOpenProtocolMidFactory::Answer::Reply && factory->replyMid() == number;
}

void DOpenProtocol::completeRequest(const mid_ptr &response)
{
    m_answerTimer.stop();
    const mid_ptr request = m_outstanding;
    // Cleared before respond(), whose listener may call sendMid(): that request can then go out at
    // once, and the sendNext() below finds it outstanding and returns. The local pointer keeps the
    // finished message alive meanwhile.
    m_outstanding.reset();
    if (!request)
        return;
    if (!response)
        qCWarning(lcOpenProtocol) << "Open Protocol: no answer to" << request->toQString();
    const QPointer<DOpenProtocol> self(this);
    request->respond(response);
    if (self)
        sendNext();
}

void DOpenProtocol::sendNext()
{
    if (m_outstanding || m_queue.isEmpty() || m_state != State::Connected)
        return;
    m_outstanding = m_queue.takeFirst();
    write(*m_outstanding);
    m_answerTimer.start();
}

void DOpenProtocol::write(const DOpenProtocolMid &mid)
{
    // toFrame() leaves out the closing NUL, so it is added here.
    m_socket->write(mid.toFrame() + '\0');
    // Every write while connected restarts the interval, so keep-alives go out only after a quiet
    // spell. During the handshake the connect timer does the watching.
    if (m_state == State::Connected)
        m_keepAliveTimer.start();
}

void DOpenProtocol::sendKeepAlive()
{
    if (m_state != State::Connected)
        return;
    write(*DOpenProtocolMap::factory(c_keepAlive)->create(DataFields(), 0));
    // Not restarted while running, so the wait counts from the first unanswered keep-alive. With
    // keepAliveMs 1000 and answerMs 3000, a restart at each keep-alive would push the deadline
    // ahead forever; as it is, silence ends the link 3000 ms after the first one.
    if (!m_aliveTimer.isActive())
        m_aliveTimer.start();
}

void DOpenProtocol::loseLink()
{
    if (m_state == State::Idle)
        return;
    m_state = State::Idle;
    for (QTimer *timer : { &m_connectTimer, &m_answerTimer, &m_keepAliveTimer, &m_aliveTimer })
        timer->stop();
    m_queue.clear();
    m_outstanding.reset();
    m_reader->clear();
    // Aborting reports a disconnection again; the state above already ignores it.
    m_socket->abort();
    // Last, with everything already reset: a listener may call doConnect() again or delete the
    // link, and no member is touched afterwards.
    emit disconnected();
}
