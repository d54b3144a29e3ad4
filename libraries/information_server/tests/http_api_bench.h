#pragma once

#include <information_server/results_server_worker.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace StationTest {
class TestCertificates;
}

/*!
 * Reaches the worker's private route table and senders, so that a test can
 * put routes of its own beside the real ones (declared a friend of
 * ResultsServer).
 */
class ResultsServerTestAccess
{
public:
    static void addRoute(ResultsServer &server, const QString &method, const QString &command,
                         ResultsServer::RouteHandler handler)
    {
        server.addRoute(method, command, handler);
    }
    static bool hasRoute(const ResultsServer &server, const QString &method, const QString &path)
    {
        return server.m_routes.contains(qMakePair(method, path));
    }
    static int routeCount(const ResultsServer &server) { return server.m_routes.size(); }
    //! The routes \a server dispatches on, as "<method> <path>".
    static QStringList routes(const ResultsServer &server)
    {
        QStringList routes;
        for (auto it = server.m_routes.cbegin(); it != server.m_routes.cend(); ++it)
            routes << it.key().first + QLatin1Char(' ') + it.key().second;
        return routes;
    }
    //! Where \a server forwards a command when "api_client" names no port (8080 on a station).
    static void setDefaultTargetPort(ResultsServer &server, quint16 port) { server.m_defaultTargetPort = port; }
    static void sendHttpResponse(ResultsServer &server, QTcpSocket *socket, int status, const QByteArray &reason,
                                 const QByteArray &body, const QVariantMap &headers)
    {
        server.sendHttpResponse(socket, status, reason, body, headers);
    }
    static void sendJsonResponse(ResultsServer &server, QTcpSocket *socket, const QVariantMap &data)
    {
        server.sendJsonResponse(socket, data);
    }
    static void sendErrorResponse(ResultsServer &server, QTcpSocket *socket, int status, EnApiErrorCode code)
    {
        server.sendErrorResponse(socket, status, code);
    }
    static void sendFileResponse(ResultsServer &server, QTcpSocket *socket, const QVariantMap &request)
    {
        server.sendFileResponse(socket, request);
    }
    static QVariantMap findResultFile(const ResultsServer &server, const QVariantMap &params)
    {
        return server.findResultFile(params);
    }
    //! Ends a command forwarded to another station as the HTTP client's callback ends it, with no client to delete.
    static void finishForwardedCommand(ResultsServer &server, const QUuid &commandId, const QString &command,
                                       bool success, int statusCode, const QVariantMap &response)
    {
        server.onForwardedCommandFinished(commandId, command, nullptr, success, statusCode, response);
    }
    //! The bytes of \a socket's request that \a server holds, not yet dispatched.
    static QByteArray bufferedRequest(const ResultsServer &server, const QTcpSocket *socket)
    {
        const ResultsServer::Connection *record = server.connection(socket);
        return record ? record->reader.buffered() : QByteArray();
    }
};

namespace HttpApiTest {

/*!
 * A worker whose "GET /getStatus" and "POST /startSequence" routes are
 * replaced by a recorder: every call keeps its parameter map and is
 * answered by reply, by default with {"call": <number of the call>}.
 * The rest of the route table is the real one.
 */
class RecordingServer : public ResultsServer
{
public:
    RecordingServer(const QVariantMap &parameters, bool isEditorOnly);

    QList<QVariantMap> calls;
    std::function<void(RecordingServer &server, QTcpSocket *socket)> reply;

    //! The reply of the recorder's call number \a call, as its bytes.
    static QByteArray callReply(int call);
    //! Puts the recorder in the place of the route (\a method, "/" + \a command) too.
    void recordRoute(const QString &method, const QString &command);

private:
    void handleRecord(QTcpSocket *socket, const QVariantMap &params);
};

/*!
 * The station's service configuration and TLS material for one test
 * program: the process-wide certificate manager (built-in material), and a
 * folder of service files that the connection manager reads, fresh for
 * each test function (reset()).
 */
class ServiceBench
{
public:
    //! Call from initTestCase(): the certificate manager must be made first, on the main thread.
    bool initialise(QString *error);
    //! A new, empty service folder.
    bool reset();
    //! A new, empty service folder with a plain "api_server" on a free loopback port; the port, 0 on failure.
    quint16 resetToPlainServer();

    //! Writes "config_<service>.json" into the service folder.
    bool writeServiceFile(const QString &serviceName, const QVariantMap &content) const;
    //! A plain, customised "api_server" on \a port.
    bool configurePlainServer(quint16 port) const;
    //! A customised "api_server" on \a port over mutual TLS: the server identity of \a certificates, clients of its CA.
    bool configureMutualTlsServer(quint16 port, const StationTest::TestCertificates &certificates) const;
    //! A file outside the service folder, for "api_client" overrides; returns its path.
    QString writeFile(const QString &name, const QVariantMap &content) const;
    //! The CA folder of a customised service, made on demand.
    QString certificatesFolder(const QString &serviceName) const;

    QString basePath() const { return m_base; }

private:
    std::unique_ptr<QTemporaryDir> m_certificatesDir;
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_base;
};

//! A port nobody listens on now, below the range the system hands out for port 0 (StationTest::freeStationPort()).
quint16 freePort();

/*!
 * A raw HTTP peer on 127.0.0.1: writes exact bytes and keeps every byte the
 * server sends until the server closes the connection.
 */
class RawPeer
{
public:
    RawPeer();
    bool connectTo(quint16 port);
    void write(const QByteArray &bytes);
    //! Runs the event loop until the server closed the connection.
    bool waitForClosed();
    QByteArray received() const { return m_received; }
    quint16 localPort() const { return m_socket.localPort(); }
    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

//! The worker's accepted socket whose peer is the local port \a peerPort, once it is there; null otherwise.
QTcpSocket *acceptedSocket(const ResultsServer &server, quint16 peerPort);

//! The exact bytes of an error reply.
QByteArray errorReply(int status, const QByteArray &reason, int code, const QByteArray &text);

//! The exact bytes of a JSON reply with status 200 and \a body.
QByteArray jsonReply(const QByteArray &body);

//! Everything the server on the loopback \a port answers to \a request, once it has closed the connection.
QByteArray exchange(quint16 port, const QByteArray &request);

/*!
 * Runs curl with \a arguments (after "-sS -i --max-time 20") on the test's
 * event loop, so that a worker on the test's thread can answer; returns what
 * curl wrote on its standard output; \a exitCode receives its exit code.
 */
QByteArray runCurl(const QStringList &arguments, int *exitCode, QByteArray *errors = nullptr);
//! Runs \a program (found on the path) with \a arguments as runCurl() runs curl.
QByteArray runProgram(const QString &program, const QStringList &arguments, int *exitCode, QByteArray *errors = nullptr);

} // namespace HttpApiTest
