#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace CommTest {

//! One request as it arrived on the wire.
struct ReceivedRequest
{
    QByteArray method;
    QByteArray target; //!< path and query, as sent
    QByteArray head;   //!< the request line and header lines, without the blank line
    QMap<QByteArray, QByteArray> headers; //!< lower-cased names; of a repeated name the later wins
    QByteArray body;
};

//! The answer to one request, written as it stands.
struct CannedResponse
{
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    //! How long to hold the answer, in ms; -1 holds it until the client goes.
    int delayMs = 0;

    static CannedResponse json(int status, const QByteArray &reason, const QByteArray &body);
    static CannedResponse typed(const QByteArray &contentType, const QByteArray &body);
    //! An answer that never comes.
    static CannedResponse held();
};

/*!
 * A plain HTTP/1.1 peer on 127.0.0.1 and a port of its own: it reads each
 * request whole (header block and Content-Length body), records it, and
 * writes the answer its handler gives, then closes the connection.
 */
class HttpTestResponder : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<CannedResponse(const ReceivedRequest &)>;

    explicit HttpTestResponder(QObject *parent = nullptr);
    ~HttpTestResponder() override;

    bool isListening() const;
    quint16 port() const;
    //! "http://127.0.0.1:<port><path>".
    QUrl url(const QString &path) const;

    void setHandler(const Handler &handler);
    //! Answers every request with \a response.
    void respond(const CannedResponse &response);

    QList<ReceivedRequest> requests() const { return m_requests; }
    //! How many clients have closed or lost their connection.
    int disconnections() const { return m_disconnections; }

    //! Runs the event loop until \a count requests are recorded in all.
    bool waitForRequests(int count) const;
    //! Runs the event loop until \a count clients have gone in all.
    bool waitForDisconnections(int count) const;

signals:
    void requestReceived();

private:
    void takeClient();
    void readClient(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const CannedResponse &response);

    QTcpServer *m_server = nullptr;
    Handler m_handler;
    QList<ReceivedRequest> m_requests;
    int m_disconnections = 0;
};

} // namespace CommTest
