#pragma once

#include <openprotocollib/d_open_protocol_mid.h>
#include <openprotocollib/openprotocollib_global.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class DOpenProtocolFrameReader;
class QTcpSocket;

/*!
 * The waits of one link, in milliseconds, fixed when the link is made.
 * The defaults are the station's; a caller that runs on shorter ones
 * (a test, a fuzz target) gives its own.
 */
struct DOpenProtocolTimings
{
    //! From the connection attempt to the controller's MID 0002.
    int connectMs = 5000;
    //! For the answer of each request, and for anything after a keep-alive.
    int answerMs = 3000;
    //! How long the station sends nothing before it sends MID 9999.
    int keepAliveMs = 10000;
};

/*!
 * The link to one Open Protocol controller over TCP.
 *
 * doConnect() starts one attempt: the TCP connection, MID 0001 and the
 * controller's MID 0002. Exactly one of connected() or disconnected()
 * follows. There is no automatic reconnection.
 *
 * Controllers differ in the revisions of MID 0001 they take: one that
 * answers MID 0004 error 97 or 98 (the revision is not supported) is asked
 * again on the same connection in the next revision, the one given to
 * doConnect() first, then 6 down to 1. A start refused in every revision,
 * or refused for another reason, ends the attempt.
 *
 * Requests sent with sendMid() go out one at a time, in order; each emits
 * its onResponse() when its answer came or the answer time-out ran out, and
 * the next one goes then. Messages that expect no answer are written at
 * once. Every other message from the controller, except the keep-alive echo
 * and a stray acceptance or error, is handed on with onSubscription().
 *
 * When nothing was sent for the keep-alive interval the link sends MID
 * 9999; when nothing at all comes back within the answer time-out, the link
 * counts as lost. A lost link drops every queued and outstanding request
 * without onResponse() and emits disconnected() once.
 *
 * Used from one thread; it emits its signals on that thread. Deleting it
 * closes the socket and emits nothing.
 */
class OPENPROTOCOLLIB_EXPORT DOpenProtocol : public QObject
{
    Q_OBJECT

public:
    explicit DOpenProtocol(QObject *parent = nullptr);
    //! A link that waits as \a timings say, in place of the defaults.
    explicit DOpenProtocol(const DOpenProtocolTimings &timings, QObject *parent = nullptr);
    ~DOpenProtocol() override;

    /*!
     * Starts one connection attempt; false, with nothing emitted, when the
     * host is empty, the port outside 1..65535, or an attempt or connection
     * already runs. \a opRev is the revision of MID 0001 tried first when
     * in 1..999, else 1.
     */
    bool doConnect(QString &host, int opRev, int port);
    bool isConnected() const;
    //! The revision of MID 0001 the controller took, or is being asked in while the attempt runs.
    int startRevision() const;
    //! Queues \a mid; false when not connected or \a mid is null.
    bool sendMid(mid_ptr mid);
    //! Every byte read from the controller by this link, whole frames or not; for diagnostics.
    qint64 receivedBytes() const { return m_receivedBytes; }
    //! The bytes held of a frame not yet whole, at most 9999 (its length field); for diagnostics.
    int pendingBytes() const;
    /*!
     * Forgets the bytes held of a frame not yet whole and every queued and
     * outstanding request, without onResponse(); the link stays as it is.
     * For a caller that starts over on a link it keeps, such as a test bench
     * that serves many conversations on one connection.
     */
    void dropPending();

    //! The waits this link was made with.
    DOpenProtocolTimings timings() const { return m_timings; }

    //! Makes the socket of a link, owned by \a parent (the link).
    using SocketFactory = std::function<QTcpSocket *(QObject *parent)>;
    /*!
     * The socket of each link made from then on comes from \a factory, in
     * place of a plain QTcpSocket (an empty factory gives that back); for
     * tests and fuzzing that run a link over a socket of their own.
     */
    static void setSocketFactory(const SocketFactory &factory);

signals:
    void connected();
    void disconnected();
    //! A message the controller sent by itself, such as subscribed data.
    void onSubscription(mid_ptr mid);

private:
    enum class State { Idle, Connecting, Handshake, Connected };

    void onSocketConnected();
    void onReadyRead();
    void handleMid(const mid_ptr &mid);
    //! The controller's answer MID 0004 to the communication start: another revision, or the end of the attempt.
    void startRefused(const mid_ptr &refusal);
    void sendStart();
    bool isAnswer(const mid_ptr &request, const mid_ptr &incoming) const;
    void completeRequest(const mid_ptr &response);
    void sendNext();
    void write(const DOpenProtocolMid &mid);
    void sendKeepAlive();
    //! Ends the attempt or the link: nothing pending survives, disconnected() is emitted once.
    void loseLink();

    const DOpenProtocolTimings m_timings;
    QTcpSocket *m_socket;
    State m_state = State::Idle;
    //! The revisions of MID 0001 to try, in order, and the one being tried.
    QList<int> m_startRevisions { 1 };
    int m_startIndex = 0;
    std::unique_ptr<DOpenProtocolFrameReader> m_reader;
    QList<mid_ptr> m_queue;
    mid_ptr m_outstanding;
    QTimer m_connectTimer;
    QTimer m_answerTimer;
    QTimer m_keepAliveTimer;
    //! Runs from a keep-alive until anything arrives.
    QTimer m_aliveTimer;
    qint64 m_receivedBytes = 0;
};
