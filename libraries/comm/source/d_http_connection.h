#pragma once

// Internal to the communication library: one connection of DHttpServer.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class DHttpServerPrivate;
class QTcpSocket;
class QTimer;

/*!
 * Serves one socket handed over by the HTTP server's TCP server (already
 * connected and, with TLS, encrypted): collects one request, dispatches it
 * through the server's route table, writes one response and disconnects.
 *
 * The connection takes the socket as its child. It answers 400, 404, 408 and
 * 413 on its own, as DHttpServer describes; what a peer sends is held only
 * up to the bounds of the header block and of the declared body.
 *
 * When the answer leaves the peer still sending (a header block or a
 * declared body over its bound), closing at once would make the system
 * reset the connection on the unread bytes, and the peer could lose the
 * answer with them. The connection then closes its sending side once the
 * answer is out (plain TCP), discards whatever still arrives and closes
 * when the peer does, or after a short lingering time.
 */
class DHttpConnection : public QObject
{
    Q_OBJECT

public:
    DHttpConnection(QTcpSocket *socket, DHttpServerPrivate *server);
    ~DHttpConnection() override;

    //! Begins serving: connects the socket, starts the request time-out and reads what is waiting.
    void start();

    //! How long a connection keeps discarding a peer's bytes after a bound answer.
    static constexpr int lingerTimeout() { return 2000; }

signals:
    void finished();

private slots:
    void onReadyRead();
    void onDisconnected();
    void onTimeout();
    void onBytesWritten();

private:
    enum class Stage { ReadingHeaders, ReadingBody, Answered, Lingering };

    bool parseHeaders();
    void dispatch();
    void sendResponse(int statusCode, const QVariantMap &result);
    void sendError(int statusCode, const QString &message);
    void rejectWhileReceiving(int statusCode, const QString &message);
    void disconnectAfterAnswer();
    void shutDownSending();

    qintptr m_socketDescriptor = -1;
    QPointer<QTcpSocket> m_socket;
    DHttpServerPrivate *m_server = nullptr;
    QTimer *m_timer = nullptr;
    QByteArray m_buffer;
    QString m_method;
    QString m_path;
    QVariantMap m_headers;
    QByteArray m_body;
    qint64 m_contentLength = 0;
    int m_requestTimeout = 0;
    qint64 m_maxBodySize = 0;
    Stage m_stage = Stage::ReadingHeaders;
};
