#pragma once

// Internal to the information server: one client of the status registers.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class PeerWarnings;
class QTcpSocket;
class QTimer;

/*!
 * Serves one client of the status registers: cuts its bytes into Modbus
 * TCP frames, has each request of the server's unit answered and writes the
 * answer back.
 *
 * Three bounds keep one client from taking more than its share:
 * - it is read only a frame's worth at a time (the socket's read buffer is
 *   bounded, so a client that floods waits on its own connection);
 * - once more than maxUnsent bytes of answers wait to be sent, because the
 *   client does not read them, nothing more is read from it until it has
 *   taken half of them; if it does not within unsentTimeout, it is dropped;
 * - a client that sends no complete request for idleTimeout is dropped.
 * A frame whose header announces an impossible length ends the connection,
 * since the stream cannot be read on after it. The warnings of a dropped
 * connection go through the server's PeerWarnings, so that a flood of them
 * is logged at a bounded rate.
 *
 * The connection takes the socket as its child and emits finished() once
 * the socket is disconnected; its owner deletes it then.
 */
class ModbusStatusConnection : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int idleTimeoutMs = 60000;
        qint64 maxUnsentBytes = 64 * 1024;
        int unsentTimeoutMs = 10000;
    };
    //! The answer PDU to a request PDU.
    using Answerer = std::function<QByteArray(const QByteArray &requestPdu)>;

    ModbusStatusConnection(QTcpSocket *socket, quint8 unitId, const Answerer &answerer, const Limits &limits,
        const std::shared_ptr<PeerWarnings> &warnings, QObject *parent);
    ~ModbusStatusConnection() override;

    //! Starts serving: bytes that came before are read now.
    void start();
    //! Drops the connection at once; finished() follows.
    void drop(const char *reason);
    /*!
     * How long the client has been silent: since its last complete request
     * (since its connection for a new one) or, when later, since the last of
     * our answers left our write buffer, since it is not silent while it
     * takes them; 0 while bytes it sent wait in the socket, unread because
     * the server was serving others, or while answers wait in our buffer,
     * unless its answers are held back.
     */
    qint64 silentForMs() const;
    //! "<peer address>:<port>", for log lines.
    QString peer() const { return m_peer; }
    QHostAddress peerAddress() const { return m_peerAddress; }

signals:
    void finished();

private:
    void onReadyRead();
    void onBytesWritten();
    void serveFrames();
    bool isHoldingBack() const { return m_holdingBack; }

    QPointer<QTcpSocket> m_socket;
    quint8 m_unitId;
    Answerer m_answerer;
    Limits m_limits;
    std::shared_ptr<PeerWarnings> m_warnings;
    QByteArray m_buffer;
    QTimer *m_idleTimer;
    QTimer *m_unsentTimer;
    QElapsedTimer m_lastRequest;
    //! Since our write buffer was last emptied; invalid until then.
    QElapsedTimer m_lastAnswerSent;
    QString m_peer;
    QHostAddress m_peerAddress;
    bool m_holdingBack = false;
    bool m_finished = false;
};
