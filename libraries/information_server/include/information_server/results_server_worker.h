#pragma once

#include <information_server/http_request_reader.h>
#include <information_server/infoserver_global.h>
#include <information_server/information_server_settings.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <memory>
#include <unordered_map>

class DHttpClient;
class DInformationServer;
class DTcpServer;
class ListenRetry;
class PeerWarnings;
class QIODevice;
class QTcpSocket;
class QTemporaryFile;
class QTimer;
class ResultsServerTestAccess;
struct SequenceFileInfos;

//! The error codes of the station's HTTP API, each with its text (errorText()).
//! Based on int, so that a code outside the table is still a valid value.
enum EnApiErrorCode : int {
    CeApiFileNotFound = 1,
    CeApiInternalError = 2,
    CeApiInvalidSequenceInformation = 3,
    CeApiSequencerNotAvailable = 4,
    CeApiServerNotConfigured = 5,
};

/*!
 * The HTTP side of the information server: the API server of the network
 * service "api_server" (routes "/<command>", one request per connection,
 * every reply closing its connection) and the client side that forwards
 * the sequence editor's commands to other stations through "api_client".
 *
 * A worker on a thread of its own; everything runs there, one request at a
 * time. On an editor-only computer it has no server and no routes.
 *
 * Each connection carries one request: once it is dispatched, nothing
 * more of the connection is read. What peers may take of the station is
 * bounded by InformationServerSettings (the station's, with the parameter
 * "limits" over them): the body a request may announce for its route (413
 * with code 3 as soon as the header block is read; two "Content-Length"
 * values that disagree get 400 with code 3), the number of large bodies
 * read at a time (503 with code 2 beyond), the connections served at a
 * time, the silence and the whole time of a request, and the TLS handshake.
 * Every refused command (any answer but 200 to a POST) and every dropped
 * connection is a security event of the peer's address, at a bounded rate;
 * the warnings they write are bounded per peer address the same way
 * (warningBurst(), warningWindowMs()).
 *
 * A port that cannot be opened at the start, or at a restart (another
 * program holds it), is tried again every listenRetryMs() until it opens,
 * unless sltStopServer() stops the server on purpose meanwhile;
 * sigListeningChanged() tells each attempt's outcome.
 */
class INFOSERVER_EXPORT ResultsServer : public QObject
{
    Q_OBJECT

public:
    //! A route: the connection's socket and the request's parameter map.
    using RouteHandler = void (ResultsServer::*)(QTcpSocket *socket, const QVariantMap &params);

    ResultsServer(const QVariantMap &parameters, bool isEditorOnly, DInformationServer *informationServer,
                  QObject *parent = nullptr);
    ~ResultsServer() override;

    //! A client of "api_client" (with the override path when one is set), owned by the worker.
    DHttpClient *createApiClient();

    /*!
     * Serves one connection, plain or already through its TLS handshake:
     * its requests are read, routed and answered as they arrive, bytes that
     * came before this call included. The worker's own server hands it each
     * connection it accepts. \a socket must live on the worker's thread;
     * the worker deletes it once it is disconnected, or right away when it
     * is not connected any more.
     */
    void serveConnection(QTcpSocket *socket);

    static QByteArray reasonPhrase(int statusCode);
    static QString errorText(EnApiErrorCode code);
    //! Every code errorText() has a text of its own for, in ascending order.
    static QList<EnApiErrorCode> errorCodes();
    static bool isPostCommand(const QString &command);
    static bool isUploadCommand(const QString &command);

Q_SIGNALS:
    //! The server listens for the first time.
    void sigServerReady();
    /*!
     * Whether the server now listens on \a port; when it does not, \a
     * reason tells why and the port is tried again every \a retryMs.
     */
    void sigListeningChanged(bool listening, quint16 port, const QString &reason, int retryMs);
    void sigSendTargetStatus(bool connected);
    void sigReturnCommandResult(const QUuid &commandId, const QVariantMap &results);
    void sigNewConfigLoaded();
    void sigStartSequence(const QString &baseName);

public Q_SLOTS:
    void sltStartServer();
    void sltCheckTargetIp(const QString &targetIp);
    void sltSendCommand(const QUuid &srcUuid, const QVariantMap &data);
    void sltStopServer();
    void sltRestartServer();
    void sltSetClientOverridePath(const QString &overridePath);

private Q_SLOTS:
    void sltHandleNewConnection();
    void sltHandleSocketReadyRead(QTcpSocket *socket);

private:
    //! Lets the library's tests register routes of their own next to the real ones.
    friend class ResultsServerTestAccess;

    // Replies.
    //! The status line and headers of a reply of \a contentLength bytes; the headers in name order.
    static QByteArray replyHead(int statusCode, const QByteArray &reason, qint64 contentLength,
                                const QVariantMap &headers);
    void sendHttpResponse(QTcpSocket *socket, int statusCode, const QByteArray &reason, const QByteArray &body,
                          const QVariantMap &headers);
    //! After the whole reply was written: the refusal's security event, and the connection's end.
    void endReply(QTcpSocket *socket, int statusCode, const QByteArray &body);
    void sendJsonResponse(QTcpSocket *socket, const QVariantMap &data);
    void sendErrorResponse(QTcpSocket *socket, int httpStatus, EnApiErrorCode code);
    /*!
     * Answers \a httpStatus with \a code to a request whose announced body
     * is refused unread. The peer may still be sending that body: the
     * connection discards what arrives and closes as closeWhenAnswered()
     * says.
     */
    void sendRefusalBeforeBody(QTcpSocket *socket, int httpStatus, EnApiErrorCode code);
    /*!
     * Ends a connection whose peer may still be sending (a refused body,
     * requests after the one answered): what arrives is discarded, the
     * sending side closes once the reply is out and the worker waits (the
     * idle time at most) for the peer to close, so that the peer reads the
     * reply instead of a reset.
     */
    void closeWhenAnswered(QTcpSocket *socket);
    //! Whether \a socket only discards what arrives (see sendRefusalBeforeBody()).
    bool isDiscardingInput(const QTcpSocket *socket) const;
    //! From now on \a socket only discards what arrives, and a reply leaves it open for closeWhenAnswered().
    void discardFurtherInput(const QTcpSocket *socket);
    //! Remembers the request \a socket dispatched, so that a refusal of a command can name it.
    void setDispatchedRequest(const QTcpSocket *socket, const QString &method, const QString &path);

    // Requests.
    //! What the worker keeps of one connection it serves, from serveConnection() until the socket is gone.
    struct Connection
    {
        Connection(const InformationServerSettings &limits, qint64 startMs)
            : reader(limits)
            , startMs(startMs)
        {
        }

        //! The request as its bytes arrive.
        HttpRequestReader reader;
        //! When it was taken, on m_clock.
        qint64 startMs = 0;
        //! Its large body is being read: it takes one of the maxConcurrentUploads() places.
        bool upload = false;
        //! Its request was dispatched: nothing more of it is read.
        bool answered = false;
        //! What arrives is discarded unread (a refused body, what came after the request).
        bool discardingInput = false;
        //! The method and path of the request dispatched, as "<method> <path>".
        QString request;
        //! The temporary file a file upload's body goes to as it arrives.
        std::shared_ptr<QTemporaryFile> spool;
        //! That file could not be made: the upload is refused.
        bool spoolFailed = false;
    };
    //! The record of \a socket; null for a socket the worker does not serve (any more).
    Connection *connection(const QObject *socket) const;
    //! The connections whose large body is being read now.
    int uploadsBeingRead() const;
    /*!
     * Where the body of the request \a reader has read the head of goes:
     * a file upload of an upload route goes to a temporary file, hidden
     * in the sequences folder, as it arrives; anything else stays in
     * memory (null).
     */
    QIODevice *spoolUpload(QTcpSocket *socket, const HttpRequestReader &reader);
    /*!
     * Answers what the reader made of the bytes so far: a refusal, the
     * request's dispatch, or nothing while it waits for more.
     */
    void handleReaderOutcome(QTcpSocket *socket, Connection *record, HttpRequestReader::Outcome outcome);
    void dispatchRequest(QTcpSocket *socket, const QString &method, const QString &target, const QByteArray &body,
                         const QMap<QString, QString> &headers);
    void registerRoutes();
    //! Opens the configured port, now or, while it cannot, every listenRetryMs().
    void startListening();
    //! One attempt to open the configured port; \a port gets the port tried, \a reason why it did not open.
    bool listenOnce(quint16 *port, QString *reason);
    void addRoute(const QString &method, const QString &command, RouteHandler handler);
    /*!
     * Drops a silent connection, and one whose peer does not take its reply,
     * after the idle time; and any connection whose request and reply take
     * longer than the request time.
     */
    void watchConnection(QTcpSocket *socket);
    //! Takes the connections the server holds ready while there is room for them.
    void takeConnections();
    /*!
     * At the connection limit, before a newcomer waits or an older
     * connection gives its place: the connections that ended but whose
     * events the worker has not handled yet stop counting. Those are the
     * ones answered whose reply is all handed to the system (they close),
     * and those whose peer closed its side with nothing unread and nothing
     * of the reply left to send (they are dropped).
     */
    void releaseEndedConnections();
    /*!
     * Drops the connection waiting longest for its request when it may give
     * its place; false when none may yet. One whose request has come but
     * waits unread is not waiting: the worker is behind, not its peer.
     */
    bool replaceOldestConnection();
    //! The socket is gone: it no longer counts.
    void forgetConnection(QObject *socket);
    //! A refused command or connection, as a security event of its peer.
    void reportRefusal(const QTcpSocket *socket, const QString &what);
    /*!
     * Whether a warning of \a kind about the peer of \a socket may be logged
     * now (PeerWarnings); \a tail gets what to add to the line.
     */
    bool mayWarn(const QTcpSocket *socket, const QString &kind, QString *tail);

    // Routes.
    void handleGetStatus(QTcpSocket *socket, const QVariantMap &params);
    void handleGetSequenceStatus(QTcpSocket *socket, const QVariantMap &params);
    void handleStartSequence(QTcpSocket *socket, const QVariantMap &params);
    void handleCheckStatus(QTcpSocket *socket, const QVariantMap &params);
    void handleGetResultfile(QTcpSocket *socket, const QVariantMap &params);
    void handleGetSequencesList(QTcpSocket *socket, const QVariantMap &params);
    void handleGetSequencefile(QTcpSocket *socket, const QVariantMap &params);
    void handleUploadSequence(QTcpSocket *socket, const QVariantMap &params);
    void handleDeleteSequence(QTcpSocket *socket, const QVariantMap &params);
    void handleGetElements(QTcpSocket *socket, const QVariantMap &params);
    void handleUploadElements(QTcpSocket *socket, const QVariantMap &params);

    // Shared by the routes: the run lookup, file downloads and uploads.
    //! True when a reply can be written to \a socket; logs the refusal otherwise.
    bool canAnswer(const QTcpSocket *socket) const;
    //! True when the worker has its information server; answers 500 with code 2 otherwise.
    bool hasInformationServer(QTcpSocket *socket);
    /*!
     * The run of the request's "sequenceId", "serialNumber" and optional
     * "label" (of the highest sequence version): {"sequenceStatus": status
     * letter, "fileName": its PDF report's name, "filePath": that report's
     * path in the reports folder read from}, or {"errorCode": 3} for a
     * missing id or serial number or a value holding "*", "?", "[", "]",
     * "/" or "\", or {"errorCode": 1} when no results file matches.
     */
    QVariantMap findResultFile(const QVariantMap &params) const;
    /*!
     * Answers with a file download, or with an error reply. \a request:
     * - "errorCode" (int): when present nothing is sent but the error reply,
     *   404 for 1 and 400 with that code for any other value;
     * - "filePath" (text): the file; empty gives 500 with code 2,
     *   unreadable 404 with code 1. It is read as the peer takes the reply
     *   (FileReplyStream): at most maxUnsentReplyBytes() of it wait in the
     *   station, and a peer that takes nothing for the idle time is dropped;
     * - "fileName" (text): the name offered in "Content-Disposition"
     *   (attachment; filename="…"), the path's last part when empty;
     * - "extraHeaders" (map of name to value, each written as its text):
     *   added to the reply, replacing a header of the same name in any
     *   letter case ("Content-Length" is always the body's).
     * The standard headers are "Content-Type" application/octet-stream and
     * "Content-Disposition"; the reply writes them in name order.
     */
    void sendFileResponse(QTcpSocket *socket, const QVariantMap &request);
    /*!
     * The listed sequence of the sequences folder whose base name is the
     * request's "sequenceName"; answers 400 (no name) or 404 (none listed)
     * and returns false otherwise.
     */
    bool findListedSequence(QTcpSocket *socket, const QVariantMap &params, SequenceFileInfos *entry);
    //! Where an upload is stored, and the log texts of its refusals that differ between the upload routes.
    struct UploadTarget
    {
        QString directory;
        //! The required end of the name, letter case included.
        QString extension;
        QString wrongNameLog;
        QString emptyDataLog;
        //! Whether a missing directory is made (with its parents) rather than failing the upload.
        bool createDirectory = false;
    };
    /*!
     * Stores the "file" of \a params under its "fileName" in the target's
     * directory, replacing a file of that name whole or not at all, and
     * answers the request. Names that could leave the directory or break a
     * header line later (control characters, '"') are refused. A file that
     * came as a file upload is already on disk, beside its target: it is
     * renamed into its place. Whether the file was stored.
     */
    bool storeUploadedFile(QTcpSocket *socket, const QVariantMap &params, const UploadTarget &target);

    // Forwarding: the completion of one command sent to another station through its own client.
    void onForwardedCommandFinished(const QUuid &commandId, const QString &command, DHttpClient *client,
                                    bool success, int statusCode, const QVariantMap &response);

    DTcpServer *m_server = nullptr;
    QVariantMap m_parameters;
    QString m_sequencesDirectoryPath;
    DInformationServer *m_informationServer = nullptr;
    QString m_clientOverridePath;
    //! Another station's API port when "api_client" names none; the library's tests give it one of their own.
    quint16 m_defaultTargetPort = 8080;
    QMap<QPair<QString, QString>, RouteHandler> m_routes;
    InformationServerSettings m_limits;
    //! The connections served now, in the order they came.
    QList<QObject *> m_connections;
    //! Each served connection's record (the socket is only a key: it may be half destroyed by the time it goes).
    std::unordered_map<const QObject *, std::unique_ptr<Connection>> m_records;
    QElapsedTimer m_clock;
    //! Looks again at a full worker once a connection may give its place.
    QTimer *m_replacementTimer = nullptr;
    std::unique_ptr<PeerWarnings> m_warnings;
    ListenRetry *m_listenRetry = nullptr;
    //! The server's last error, the reason of a failed listen.
    QString m_lastServerError;
    //! sigServerReady() was emitted.
    bool m_announcedReady = false;
};
