#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QUrl>

#include <test_support/wait_helpers.h>

class QTcpServer;
class QTcpSocket;

namespace StationTest {

/*!
 * A plain HTTP/1.1 server on 127.0.0.1 and a port of its own, answering as
 * the test scripts it. It reads each request whole (request line, headers,
 * Content-Length body), records it, and answers it with the next step of
 * its script: a status (200, 204, 500…) with an empty body, now or after a
 * delay, or nothing at all. Every answer closes its connection.
 *
 * What a peer may send is bounded: a header block over 64 KiB or a body
 * over 1 MiB drops the connection unanswered.
 *
 * It lives on the test's thread and runs on its event loop, so the client
 * under test must run on another thread or the test must wait on signals.
 *
 * \code
 * ScriptedHttpServer server;
 * server.setScript({ ScriptedHttpServer::status(500), ScriptedHttpServer::status(200) });
 * // ... the client posts twice to server.url("/loadPoints")
 * QVERIFY(server.waitForRequests(2));
 * QCOMPARE(server.requests().last().path, QByteArray("/loadPoints"));
 * \endcode
 */
class ScriptedHttpServer : public QObject
{
    Q_OBJECT

public:
    //! How one request is answered.
    struct Step
    {
        //! The status sent; 0 sends nothing and leaves the connection open.
        int status = 200;
        //! How long the answer waits after the request is whole, in ms.
        int delayMs = 0;
    };

    //! One request as it arrived.
    struct Request
    {
        QByteArray method;
        //! The request target: path and query, as sent.
        QByteArray path;
        //! Header names lower-cased; of a repeated name the later wins.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
        //! Milliseconds since the server started listening, when the request was whole.
        qint64 atMs = 0;

        QByteArray contentType() const { return headers.value("content-type"); }
    };

    static Step status(int code, int delayMs = 0) { return { code, delayMs }; }
    static Step silence() { return { 0, 0 }; }

    //! Starts listening on a free port of 127.0.0.1.
    explicit ScriptedHttpServer(QObject *parent = nullptr);
    ~ScriptedHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    //! "http://127.0.0.1:<port><path>".
    QUrl url(const QString &path) const;

    /*!
     * The n-th request from now on is answered by the n-th step; once the
     * script is used up, every request is answered by its last step (200
     * with an empty script).
     */
    void setScript(const QList<Step> &steps);
    //! Every request from now on is answered by \a step.
    void answerEvery(const Step &step) { setScript({ step }); }

    QList<Request> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    //! How many answers went out in all.
    int answers() const { return m_answers; }

    //! Runs the event loop until \a count requests are recorded in all.
    bool waitForRequests(int count, int timeoutMs = c_eventuallyMs) const;
    //! Whether no further request comes within \a ms.
    bool nothingMoreWithin(int ms) const;

signals:
    void requestReceived();

private:
    void takeConnection();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Step &step);
    Step nextStep();

    QTcpServer *m_server = nullptr;
    QElapsedTimer m_clock;
    QList<Step> m_script;
    int m_nextStep = 0;
    QList<Request> m_requests;
    int m_answers = 0;
};

} // namespace StationTest
