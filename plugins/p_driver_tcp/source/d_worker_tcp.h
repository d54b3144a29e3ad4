#pragma once

#include <plugins_management/workers/d_abstract_worker.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>

class QTimer;

namespace TcpDriver {

/*!
 * The worker of the raw TCP driver: it carries text frames over the
 * connection that the worker base opens and closes.
 *
 * A frame goes out as Latin-1 text followed by one carriage return (a
 * character outside Latin-1 becomes '?'). Frames come in the same way:
 * every line the device sends, up to and with its carriage return, however
 * the network cut it, becomes one answer {"doneOk": true, "replyData":
 * text}, the text read as Latin-1 up to the first zero byte and trimmed.
 * A line longer than maxFrameBytes is logged and dropped whole, up to its
 * carriage return; the next line is read as usual.
 *
 * The protocol carries no request id, so the device answers its requests
 * in the order it got them: each line answers the oldest request still
 * waiting, whoever is running now, so that a "send" made while the polling
 * runs never takes the poll's answer, nor the poll the send's. A request
 * waits answerWindow ms at most (the base gives up on a late answer by
 * then), a poll at least until the next poll is due; a poll of a stopped
 * listening is still owed its line, which is then dropped. A line that
 * answers no request is an event of the device and goes to the listening,
 * or is dropped with a log line when none listens.
 *
 * Worker functions, besides the base's "connect", "disconnect" and
 * "stopInstruction":
 * - "send" {"frame"}: writes the frame; its answer is the line that answers it;
 * - "startListening" {"frame", "interval", "subscription": true}: writes the
 *   frame every "interval" ms (1000 when absent), the first time one
 *   interval after the start, and hands the order the answers of its polls
 *   and every line that answers nothing else; an interval that is not
 *   positive arms the listening without polling;
 * - "stopListening": stops the polling;
 * - "setKeepAliveFonction" {"frame"}: makes "send" of that frame the
 *   keep-alive, every 3000 ms; it is answered as any "send" is;
 * - "keepAliveFunction": reports the link state to the "connect" order.
 *
 * The default keep-alive is "send" of an empty frame, that is a lone
 * carriage return every 3000 ms once the link is up. The polling stops for
 * good when a tick finds the link down or cannot write, and its listening
 * order then ends as failed; a reconnection does not resume it.
 */
class DWorkerTcp : public DAbstractWorker
{
    Q_OBJECT

public:
    //! The keep-alive's period, in ms.
    static constexpr int keepAliveInterval = 3000;
    //! The polling period when "startListening" names none, in ms.
    static constexpr int defaultListenInterval = 1000;
    //! The longest line kept while its carriage return is awaited, in bytes.
    static constexpr int maxFrameBytes = 65536;
    //! How long a request other than a poll waits for its line, in ms: as long as the base waits for an answer.
    static constexpr int answerWindow = 500;

    explicit DWorkerTcp(const QString &name);

    //! True only while the base's socket exists and is connected.
    bool isConnected() override;
    QVariantMap analyseReceivedData(const QByteArray &data) override;
    //! Up to and with the first carriage return.
    DFrameLength nextFrameLength(const QByteArray &pending) const override;

    //! The bytes of \a frame on the wire: its text, a carriage return, in Latin-1.
    static QByteArray encodeFrame(const QVariant &frame);
    //! The text of a received line: Latin-1 up to the first zero byte, trimmed.
    static QString decodeChunk(const QByteArray &data);

public slots:
    //! Stopping the listening order also ends its polling.
    void sltStopOrder(qulonglong orderId) override;

private slots:
    void onListenTimerTimeout();

protected:
    //! Gives the line to the request it answers, in the order of requests.
    void frameReceived(const QByteArray &frame) override;

    // The worker functions, as the base runs them.
    bool cbSend(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    bool cbStartListening(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    bool cbStopListening(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    bool cbSetKeepAliveFrame(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    bool cbKeepAliveFunction(qulonglong orderId, const QVariantMap &in, QVariantMap &out);

private:
    //! Logs the not-connected line when the link is down; true when it is up.
    bool checkConnected();
    //! True when \a in holds "frame"; logs otherwise.
    bool checkFrame(const QVariantMap &in);
    //! Writes \a bytes in one call; false when the socket refuses them.
    bool writeBytes(const QByteArray &bytes);
    //! Arms the recorded keep-alive while the link is up; the base arms it when the link comes up.
    void armKeepAlive();
    void stopListening();
    //! Ends the listening order as failed: its polling has stopped for good.
    void failListening(const QString &details);
    //! Records that \a orderId wrote a request, a poll of the listening or another one.
    void expectAnswer(quint64 orderId, bool poll);
    /*!
     * Takes the oldest request still waiting and gives the order it answers
     * in \a orderId (0 for a poll of a stopped listening); false when no
     * request waits, and the line is then an event of the device.
     */
    bool takeAnsweredRequest(quint64 *orderId);

    //! A request written and not answered yet.
    struct Request
    {
        //! The order that asked; 0 for a poll of a stopped listening, whose line is dropped.
        quint64 orderId = 0;
        //! When it stops waiting, in ms of m_clock.
        qint64 deadline = 0;
    };

    QList<Request> m_pending;
    QElapsedTimer m_clock;
    quint64 m_listenOrderId = 0;
    int m_listenInterval = 0;
    QPointer<QTimer> m_listenTimer;
    QByteArray m_listenFrame;
};

} // namespace TcpDriver
