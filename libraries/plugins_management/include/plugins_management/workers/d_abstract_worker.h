#pragma once

#include <plugins_management/bus/d_callback.h>
#include <plugins_management/workers/d_frame_buffer.h>
#include <utilities/kernel/d_object.h>
#include <plugins_management/workers/i_local_worker.h>
#include <plugins_management/pluginframework_global.h>

#include <QAbstractSocket>
#include <QPointer>
#include <QVariantMap>

#include <functional>

class DTimer;
class DWorkerData;
class QTcpSocket;

//! A worker function: takes the order id, the order's input and its output to fill; true on success.
using DWorkerFunction = DCallback<bool(quint64, const QVariantMap &, QVariantMap &)>;

/*!
 * The base of a driver plug-in's local worker: it owns the link to the
 * hardware and runs the plug-in's commands as orders.
 *
 * A derived worker declares a worker function per command name with
 * declareFunction() and tells with isConnected() whether its link is up.
 * The plug-in's local destination starts orders through sltStartOrder():
 * while the link is down every order other than "connect" and "disconnect"
 * is refused with sigOrderError(id, {"Connection": "Undone"}). A
 * "disconnect" then finds the link already down: unless the worker says
 * otherwise with closesADownLink(), its "disconnect" function runs at once,
 * to close what is left of an attempt, and the order is answered done, with
 * "disconnected" true. Accepted orders wait in a
 * queue and run one at a time, in arrival order.
 *
 * A worker function answers at once through its output map, or later: it
 * calls setAsyncResult() and the answer comes with setAsyncResults() within
 * 500 ms. Each run ends with sigOrderAnswer() carrying the output. Then:
 * - a one-shot order ends with sigOrderDone(id, {"doneOk": true,
 *   "errorCode": 0}); a failed one is run once more after 20 ms, and a second
 *   failure in a row ends it with "errorCode" 1 and "errDetails": the
 *   "errDetails" of that run's answer, "No answer in time" when it never
 *   came, "Retry skipped" when it gave no reason;
 * - a recurrent order ("recurrent" true) runs again after its
 *   "recurrentInterval", at least 20 ms later;
 * - a subscription ("subscription" true) answers every late result set;
 * - sltStopOrder() ends a recurrent or subscription order at once, or after
 *   the run under way, with {"doneOk": true, "errorCode": 0}.
 * An order that waits 2500 ms in the queue empties it, and three order
 * failures within 5 s count as the loss of the connection: status
 * CePsFailure, the "connect" order answered with "connected" false and
 * ended, every other order ended with "Connection lost".
 *
 * The built-in "connect" opens m_socket to the "host", "port" and
 * "timeout" of its input, with a window of 10 × "timeout" per attempt and up
 * to 5 retries; its outcome is the answer of the "connect" order. Received
 * bytes are assembled into whole frames by the driver's nextFrameLength(),
 * and each frame goes through analyseReceivedData() to the order that runs. A
 * keep-alive function, set with setKeepAliveFunction(), runs periodically
 * while the link is up; when it fails for good the link is closed and
 * sigOrderError(id, {"keepAlive": "Failure"}) is emitted.
 *
 * The worker has no thread of its own: it lives on the thread where its
 * plug-in created it, so a worker function must never block; it answers
 * later instead.
 *
 * Writing a driver's worker:
 * - implement isConnected(); it is asked for every order started and must
 *   answer at once;
 * - declare one worker function per command in the constructor. It runs on
 *   the worker's thread with the order id, the order's input and an output
 *   map to fill. To answer at once, fill the output and return the
 *   outcome. To answer later, call setAsyncResult(orderId, out) and return
 *   true; the late answer, given to setAsyncResults() under the same order
 *   id, then decides with its "doneOk" (true when absent), and it must come
 *   within 500 ms. A subscription's function does the same; no time limit
 *   applies then, but the queue waits for its first set, and every later
 *   set given to setAsyncResults() answers the order again;
 * - a driver that talks over m_socket writes its request from the worker
 *   function, calls setAsyncResult() and overrides analyseReceivedData()
 *   and nextFrameLength(). The bytes read are kept until they make a whole
 *   frame by the protocol's own rule (a length field, a terminator), and
 *   each whole frame, in arrival order, answers the order that runs then
 *   with the map analyseReceivedData() returns (a driver whose answers
 *   belong to the request that asked, whoever runs now, overrides
 *   frameReceived()): a frame that comes in pieces is analysed once, and
 *   two frames in one read twice. At most
 *   setFrameCapacity() bytes of an unfinished frame are kept; a longer
 *   frame, or bytes that the driver calls garbage, are logged and dropped,
 *   and receivedBytesRefused() tells the driver. A partial frame never
 *   survives the link: it is dropped on every "connect", connection and
 *   disconnection. A driver that writes a request which must not be
 *   answered by bytes already received calls discardReceivedBytes() first;
 * - a driver with a link of its own calls slotConnected() and
 *   slotDisconnected() when that link comes up or goes down, so that the
 *   status and the keep-alive follow it;
 * - setKeepAliveFunction() names one of its functions as the keep-alive.
 *   A run that fails, or that does not answer within 500 ms, is run again a
 *   quarter of the interval later, five times at most, before the link is
 *   closed.
 */
class PLUGINFRAMEWORK_EXPORT DAbstractWorker : public DObject, public ILocalWorker
{
    Q_OBJECT
    Q_INTERFACES(ILocalWorker)

public:
    explicit DAbstractWorker(const QString &name);
    ~DAbstractWorker() override;

    //! Whether the link to the device is up.
    virtual bool isConnected() = 0;
    /*!
     * Whether a "disconnect" that finds the link down is answered done
     * (true: a link over m_socket, closed at once) or refused like every
     * other order; a worker with a link of its own answers false.
     */
    virtual bool closesADownLink() const { return true; }
    //! The "connect" function: starts connecting m_socket; the outcome comes as the order's late answer.
    virtual bool cbConnect(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    //! The "disconnect" function: closes m_socket.
    virtual bool cbDisconnect(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    //! Turns one whole received frame into the answer of the order that runs; empty by default.
    virtual QVariantMap analyseReceivedData(const QByteArray &data);
    /*!
     * The length of the frame at the head of the bytes received and not yet
     * analysed, by the protocol's rule. By default all that one read brings
     * is one frame, for a protocol that has no rule of its own.
     */
    virtual DFrameLength nextFrameLength(const QByteArray &pending) const;

    //! The bytes received and not yet a whole frame, and the count of all bytes taken in; for diagnostics.
    const DFrameBuffer &receivedFrames() const { return m_frames; }

    //! Binds \a commandName to \a function, replacing an earlier one; an empty name or function declares nothing.
    bool declareFunction(const QString &commandName, const DWorkerFunction &function);
    //! The current status; 0 without private data.
    EnPluginStatus getStatus() const;
    //! Sets the status and reports a change with sigStatusChanged().
    void setStatus(EnPluginStatus status);
    //! The order that runs or ran last, 0 when none.
    quint64 currentOrderId() const;
    //! The input of the current order.
    QVariantMap getCurrentOrderParameters();

    //! For a worker function that answers later: fills \a out so that the order waits for setAsyncResults().
    void setAsyncResult(qulonglong orderId, QVariantMap &out);
    //! The late answer of the order \a orderId; its "doneOk" (true when absent) tells whether the run succeeded.
    void setAsyncResults(qulonglong orderId, const QVariantMap &results);
    /*!
     * Ends the order \a orderId at once as failed, with "doneOk" false and
     * \a details as its "errDetails": for a standing order (a listening)
     * whose ground went, so that its caller learns that it has ended. The
     * link's own orders ("connect", the keep-alive) are left alone.
     */
    void failOrder(qulonglong orderId, const QString &details);
    //! The function "stopInstruction": stops the order given as "orderId" in \a in.
    bool cbStopInstruction(qulonglong orderId, const QVariantMap &in, QVariantMap &out);

    //! Starts one connection attempt to m_connectionParameters; true also while one is under way.
    bool connectToHost();
    //! Sets the function run every \a interval ms while connected, when none is set.
    void setKeepAliveFunction(const QString &name, const QVariantMap &parameters, int interval);
    //! Replaces the keep-alive function.
    void resetKeepAliveFunction(const QString &name, const QVariantMap &parameters, int interval);
    void startKeepAliveFunction();

public slots:
    void sltStartOrder(qulonglong orderId, const QString &commandName, const QVariantMap &parameters,
                       int timeout) override;
    void sltStopOrder(qulonglong orderId) override;

    //! A connection window ran out.
    void cbConnectionTimeout();
    void slotError(QAbstractSocket::SocketError err);
    //! The link came up; a worker that manages its own link calls it too.
    void slotConnected();
    //! The link went down; a worker that manages its own link calls it too.
    void slotDisconnected();
    void slotReadyRead();
    void slotHostFound();
    void slotStateChanged(QAbstractSocket::SocketState newState);
    //! The outcome of one keep-alive run.
    void sltKeepAliveResult(qulonglong orderId, bool doneOk);

signals:
    void sigStatusChanged(int status) override;
    void sigOrderRunning(qulonglong orderId) override;
    void sigOrderDone(qulonglong orderId, const QVariantMap &results) override;
    void sigOrderAnswer(qulonglong orderId, const QVariantMap &results) override;
    void sigOrderError(qulonglong orderId, const QVariantMap &info) override;

    void sigRequestSent(qulonglong reqId, bool doneOk);
    void sigRequestAbort(qulonglong reqId);
    void sigAnswerReceived(qulonglong reqId, QVariant res);
    void sigKeepAliveReceived(qulonglong orderId);

protected:
    //! Replaces the clock, in whole seconds since the epoch, that dates order failures; for tests.
    void setFailureClock(const std::function<qint64()> &clock);

    //! The most bytes of an unfinished frame kept between reads; 65536 by default.
    void setFrameCapacity(int bytes);
    //! Drops what the socket holds and any partial frame, so that only bytes that come later answer.
    void discardReceivedBytes();
    /*!
     * Hands one whole received frame to the order it answers. By default
     * the map analyseReceivedData() makes of it answers the order that runs;
     * a driver whose protocol ties an answer to its request (an id in the
     * frame, or the order of requests) overrides it and gives each answer
     * to the order that asked, with answerFrame().
     */
    virtual void frameReceived(const QByteArray &frame);
    //! Answers the order \a orderId with the map made of a received frame, in arrival order.
    void answerFrame(qulonglong orderId, const QVariantMap &results);
    /*!
     * Received bytes were dropped as garbage or as part of a frame over the
     * capacity; the base logs the first bytes of such a run, up to the next
     * whole frame. Nothing by default; a driver whose order waits for a
     * reply may fail it at once.
     */
    virtual void receivedBytesRefused(const QByteArray &bytes);

    QPointer<QTcpSocket> m_socket;
    //! The parameters of the request a derived worker sent last; the base never reads them.
    QVariantMap m_requestParameters;
    //! "host", "port", "timeout" and "httpPort" of the last "connect".
    QVariantMap m_connectionParameters;
    //! The "connect" order whose attempt runs; it receives the outcome.
    qulonglong m_connectOrderId = 0;
    //! The size of the answer a derived worker waits for; the base never reads it.
    int m_expectedAnswerSize = 0;
    //! The connection retries left.
    int m_connectAttempts = 5;
    //! The window of one connection attempt.
    DTimer *m_connectionTimer = nullptr;

private:
    friend class DLocalDestination;

    //! Answers a "disconnect" that finds the link already down; see the class's description.
    void closeDownLink(qulonglong orderId, const QVariantMap &parameters);

    //! An order the local destination started, reached through the event loop: a free worker runs it at once.
    void startOrderFromDestination(qulonglong orderId, const QString &commandName, const QVariantMap &parameters,
                                   int timeout);

    bool hasData() const;
    //! Hands each whole frame held to analyseReceivedData() and its answer to the order that runs.
    void takeWholeFrames();
    //! Drops a partial frame left from a link that is gone or being replaced.
    void dropPartialFrame();
    void logRefusedBytes(DFrameBuffer::Outcome outcome, const QByteArray &bytes);
    void deliverConnectionOutcome(bool doneOk, bool connected);
    void retryConnection();

    DWorkerData *m_data = nullptr;
    DFrameBuffer m_frames;
    //! Bytes were refused since the last whole frame: a stream of garbage is logged once.
    bool m_refusingBytes = false;
};
