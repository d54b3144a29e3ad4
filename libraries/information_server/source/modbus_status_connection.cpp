#include "modbus_status_connection.h"

#include <information_server/modbus_tcp_framing.h>
#include "peer_warnings.h"

#include <utilities/logging/d_utilities_log.h>

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <sys/ioctl.h>

namespace {

// A few frames may wait in the socket: a client that sends faster than it
// is answered fills its own connection, not the station's memory.
constexpr qint64 c_readBufferSize = 4 * ModbusTcpFraming::c_maxAduSize;

} // namespace

ModbusStatusConnection::ModbusStatusConnection(QTcpSocket *socket, quint8 unitId, const Answerer &answerer,
    const Limits &limits, const std::shared_ptr<PeerWarnings> &warnings, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_unitId(unitId)
    , m_answerer(answerer)
    , m_limits(limits)
    , m_warnings(warnings)
    , m_idleTimer(new QTimer(this))
    , m_unsentTimer(new QTimer(this))
    , m_peer(QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()))
    , m_peerAddress(socket->peerAddress())
{
    socket->setParent(this);
    socket->setReadBufferSize(c_readBufferSize);
    m_lastRequest.start();
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(m_limits.idleTimeoutMs);
    connect(m_idleTimer, &QTimer::timeout, this, [this] { drop("sent no request within the idle time"); });
    m_unsentTimer->setSingleShot(true);
    m_unsentTimer->setInterval(m_limits.unsentTimeoutMs);
    connect(m_unsentTimer, &QTimer::timeout, this, [this] { drop("left its answers unread"); });
}

ModbusStatusConnection::~ModbusStatusConnection()
{
    if (m_socket) {
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
}

void ModbusStatusConnection::start()
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        // The client left while it waited for its place.
        m_finished = true;
        emit finished();
        return;
    }
    connect(m_socket, &QTcpSocket::readyRead, this, &ModbusStatusConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &ModbusStatusConnection::onBytesWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_finished)
            return;
        m_finished = true;
        m_idleTimer->stop();
        m_unsentTimer->stop();
        emit finished();
    });
    m_idleTimer->start();
    if (m_socket->bytesAvailable() > 0)
        onReadyRead();
}

void ModbusStatusConnection::drop(const char *reason)
{
    QString heldBack;
    if (!m_warnings || m_warnings->allow(QLatin1String(reason), m_peerAddress, &heldBack)) {
        D_LOG(warning) << "[ModbusServer] WARNING: client" << qUtf8Printable(m_peer) << reason << "- connection closed"
                       << qUtf8Printable(heldBack);
    }
    if (m_socket)
        m_socket->abort();
}

qint64 ModbusStatusConnection::silentForMs() const
{
    // A busy server reads a polling client's request late: the time it
    // spent waiting in the socket is the server's, not the client's silence.
    // A client held back for answers it leaves unread keeps its requests
    // waiting on purpose, and counts from the last one taken.
    // Answers still in our buffer are taken by a client that reads slower
    // than we write: it is not silent while it takes them.
    if (m_socket && !m_holdingBack) {
        int waiting = 0;
        if (m_socket->bytesAvailable() > 0 || m_socket->bytesToWrite() > 0
            || (::ioctl(int(m_socket->socketDescriptor()), FIONREAD, &waiting) == 0 && waiting > 0))
            return 0;
    }
    const qint64 sinceRequest = m_lastRequest.elapsed();
    if (m_holdingBack || !m_lastAnswerSent.isValid())
        return sinceRequest;
    return qMin(sinceRequest, m_lastAnswerSent.elapsed());
}

void ModbusStatusConnection::onReadyRead()
{
    // While answers wait, what the client sends stays in its socket, and
    // then in the system's buffers: it is read again once it reads.
    if (m_holdingBack || !m_socket)
        return;
    serveFrames();
}

void ModbusStatusConnection::serveFrames()
{
    const QPointer<ModbusStatusConnection> alive(this);
    while (m_socket && !m_holdingBack) {
        ModbusTcpFraming::Adu request;
        const ModbusTcpFraming::Result result = ModbusTcpFraming::takeFrame(&m_buffer, &request);
        if (result == ModbusTcpFraming::Result::Invalid) {
            drop("sent a frame of impossible length");
            return;
        }
        if (result == ModbusTcpFraming::Result::Incomplete) {
            // Only what the frame still lacks is read, a frame at most.
            const qint64 wanted = ModbusTcpFraming::c_maxAduSize - m_buffer.size();
            const QByteArray more = m_socket->read(qMax<qint64>(wanted, 0));
            if (more.isEmpty())
                return;
            m_buffer.append(more);
            continue;
        }
        m_lastRequest.restart();
        m_idleTimer->start();
        // Requests for another unit are not ours to answer.
        if (request.unitId != m_unitId)
            continue;
        m_socket->write(ModbusTcpFraming::answerFrame(request, m_answerer(request.pdu)));
        if (!alive)
            return;
        if (m_socket && m_socket->bytesToWrite() > m_limits.maxUnsentBytes) {
            QString heldBack;
            if (!m_warnings || m_warnings->allow(QStringLiteral("unsent"), m_peerAddress, &heldBack)) {
                D_LOG(warning) << "[ModbusServer] WARNING: client" << qUtf8Printable(m_peer) << "leaves"
                               << m_socket->bytesToWrite() << "bytes of answers unread, no longer read from"
                               << qUtf8Printable(heldBack);
            }
            m_holdingBack = true;
            m_unsentTimer->start();
        }
    }
}

void ModbusStatusConnection::onBytesWritten()
{
    if (m_socket && m_socket->bytesToWrite() == 0)
        m_lastAnswerSent.restart();
    if (!m_holdingBack || !m_socket || m_socket->bytesToWrite() > m_limits.maxUnsentBytes / 2)
        return;
    m_holdingBack = false;
    m_unsentTimer->stop();
    serveFrames();
}
