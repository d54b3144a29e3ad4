/*
 * Gives HTTP tests a worker that records its calls, temporary folders for service files and
 * certificates, and raw, curl or other program clients whose waits run the event loop, so a worker
 * on the same thread can answer. ServiceBench::initialise() has to succeed before the rest of the
 * bench is used, because reset() and certificatesFolder() work in the directory it makes. A test
 * then writes a service file, starts a worker on that port and compares what exchange() or
 * runCurl() returns with the bytes built by errorReply(), jsonReply() or callReply().
 */
#include "http_api_bench.h"

#include <comm/d_certificate_manager.h>
#include <comm/d_connection_manager.h>
#include <comm/d_password_crypto.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/free_ports.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>

namespace HttpApiTest {

RecordingServer::RecordingServer(const QVariantMap &parameters, bool isEditorOnly)
    : ResultsServer(parameters, isEditorOnly, nullptr)
{
    // The route table holds pointers to members of ResultsServer, so the derived handler is cast
    // to that type. Calling it is valid only on a RecordingServer, which holds because the route
    // goes into this object's own table.
    const auto record = static_cast<ResultsServer::RouteHandler>(&RecordingServer::handleRecord);
    if (!isEditorOnly) {
        ResultsServerTestAccess::addRoute(*this, QStringLiteral("GET"), QStringLiteral("getStatus"), record);
        ResultsServerTestAccess::addRoute(*this, QStringLiteral("POST"), QStringLiteral("startSequence"), record);
    }
}

void RecordingServer::recordRoute(const QString &method, const QString &command)
{
    ResultsServerTestAccess::addRoute(*this, method, command,
        static_cast<ResultsServer::RouteHandler>(&RecordingServer::handleRecord));
}

// Call 3 gives the body {"call":3}, so Content-Length is 10. Tests compare whole replies, so the
// order of the headers matters as much as their values.
QByteArray RecordingServer::callReply(int call)
{
    const QByteArray body = "{\"call\":" + QByteArray::number(call) + '}';
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + body;
}

void RecordingServer::handleRecord(QTcpSocket *socket, const QVariantMap &params)
{
    // Recorded before the answer: the default reply then counts from 1, and a reply function finds
    // its own call as the last entry of calls.
    calls.append(params);
    if (reply)
        reply(*this, socket);
    else
        ResultsServerTestAccess::sendJsonResponse(*this, socket, {{QStringLiteral("call"), calls.size()}});
}

bool ServiceBench::initialise(QString *error)
{
    // The path is entered in the pre-configuration before either manager is asked for, so a
    // manager that reads it while being created finds the temporary directory.
    m_certificatesDir = std::make_unique<QTemporaryDir>();
    if (!m_certificatesDir->isValid()
        || !PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), m_certificatesDir->path())) {
        *error = QStringLiteral("no certificates folder");
        return false;
    }
    // The certificate manager belongs to the main thread, which asks first.
    if (!DCertificateManager::instance() || !DConnectionManager::instance()) {
        *error = QStringLiteral("no certificate or connection manager");
        return false;
    }
    return reset();
}

bool ServiceBench::reset()
{
    // Assigning the new folder deletes the previous one with everything in it, including the files
    // of writeFile(); paths kept from before a reset no longer exist.
    m_root = std::make_unique<QTemporaryDir>();
    m_base = m_root->filePath(QStringLiteral("services"));
    if (!m_root->isValid() || !QDir().mkpath(m_base))
        return false;
    // The services' certificates folders start empty too.
    for (const char *service : { "api_server", "api_client" })
        QDir(QDir(m_certificatesDir->path()).filePath(QLatin1String(service))).removeRecursively();
    DConnectionManager::instance()->setConfigurationBasePath(m_base);
    return true;
}

quint16 ServiceBench::resetToPlainServer()
{
    // The port is chosen first, so when none is free the current service folder stays as it was.
    const quint16 port = freePort();
    return port != 0 && reset() && configurePlainServer(port) ? port : 0;
}

bool ServiceBench::writeServiceFile(const QString &serviceName, const QVariantMap &content) const
{
    QFile file(QDir(m_base).filePath(QStringLiteral("config_%1.json").arg(serviceName)));
    // An empty map still counts as written, since its JSON text has braces; 0 or -1 bytes is a
    // failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(QJsonDocument::fromVariant(content).toJson()) > 0;
}

bool ServiceBench::configurePlainServer(quint16 port) const
{
    return writeServiceFile(QStringLiteral("api_server"),
                            {{"customizeService", true}, {"tlsMode", 0}, {"port", port}});
}

bool ServiceBench::configureMutualTlsServer(quint16 port, const StationTest::TestCertificates &certificates) const
{
    const QString caFolder = certificatesFolder(QStringLiteral("api_server"));
    // QFile::copy() does not replace an existing file, so a different CA takes effect only after
    // reset() has emptied the folder.
    QFile::copy(certificates.caCertificatePath(), caFolder + QStringLiteral("/station-ca.pem"));
    return writeServiceFile(
        QStringLiteral("api_server"),
        {{"customizeService", true},
         {"tlsMode", 2},
         {"port", port},
         {"p12FilePath", certificates.server().p12Path},
         {"p12Password", DPasswordCrypto::encrypt(StationTest::TestCertificates::containerPassword())}});
}

QString ServiceBench::writeFile(const QString &name, const QVariantMap &content) const
{
    // Placed beside the "services" folder, not in it, so the connection manager's base path does
    // not contain it. An empty string tells the caller that the file could not be opened.
    const QString path = m_root->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(QJsonDocument::fromVariant(content).toJson());
    return path;
}

QString ServiceBench::certificatesFolder(const QString &serviceName) const
{
    // The folder the service page lists, below the station's certificates directory.
    const QString folder = QDir(m_certificatesDir->path()).filePath(serviceName);
    // Does nothing when the folder exists. After reset() the folder is gone, so ask for it again
    // instead of keeping the path.
    QDir().mkpath(folder);
    return folder;
}

quint16 freePort()
{
    // Not through port 0: a port the system hands out there may go to some
    // other program's connection before the server meant for it listens.
    return StationTest::freeStationPort();
}

RawPeer::RawPeer()
{
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
}

bool RawPeer::connectTo(quint16 port)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    // Both end states stop the wait, so a refused connection fails at once instead of using up the
    // whole time; the second check tells the two apart.
    return StationTest::waitUntil([this] {
        return m_socket.state() == QAbstractSocket::ConnectedState
               || m_socket.state() == QAbstractSocket::UnconnectedState;
    }) && m_socket.state() == QAbstractSocket::ConnectedState;
}

void RawPeer::write(const QByteArray &bytes)
{
    // Only queued here: the bytes leave when the event loop runs, for example in waitForClosed().
    m_socket.write(bytes);
}

bool RawPeer::waitForClosed()
{
    const bool closed = StationTest::waitUntil([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; });
    // Takes what is still in the socket's buffer after the last readyRead. On a time-out the
    // partial answer stays available through received().
    m_received += m_socket.readAll();
    return closed;
}

QTcpSocket *acceptedSocket(const ResultsServer &server, quint16 peerPort)
{
    QTcpSocket *found = nullptr;
    // The result of the wait is not needed, since found stays null when the time runs out.
    StationTest::waitUntil([&] {
        const QList<QTcpSocket *> sockets = server.findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets) {
            // A TLS socket carries its plain transport as a child of its own.
            if (socket->peerPort() == peerPort && !qobject_cast<QTcpSocket *>(socket->parent()))
                found = socket;
        }
        return found != nullptr;
    });
    return found;
}

QByteArray errorReply(int status, const QByteArray &reason, int code, const QByteArray &text)
{
    // The text is inserted unescaped, so quotes and backslashes must come already escaped. Code 5
    // with text "no" gives {"error":"no","errorCode":5}, 28 bytes.
    const QByteArray body = "{\"error\":\"" + text + "\",\"errorCode\":" + QByteArray::number(code) + '}';
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + body;
}

QByteArray jsonReply(const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + body;
}

QByteArray exchange(quint16 port, const QByteArray &request)
{
    RawPeer peer;
    // Failures come back as marked text in place of a reply, so a comparison with the expected
    // bytes fails and shows the cause.
    if (!peer.connectTo(port))
        return "<not connected>";
    peer.write(request);
    if (!peer.waitForClosed())
        return "<still open> " + peer.received();
    return peer.received();
}

QByteArray runCurl(const QStringList &arguments, int *exitCode, QByteArray *errors)
{
    return runProgram(QStringLiteral("curl"),
                      QStringList{QStringLiteral("-sS"), QStringLiteral("-i"), QStringLiteral("--max-time"),
                                  QStringLiteral("20")}
                          + arguments,
                      exitCode, errors);
}

QByteArray runProgram(const QString &program, const QStringList &arguments, int *exitCode, QByteArray *errors)
{
    QProcess process;
    // Connected before the start, because a short program may end while waitForStarted() is still
    // waiting. QSignalSpy::wait() sees only new signals, hence the look at count() first.
    QSignalSpy finished(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    // A program that is not found gives an empty path; the start then fails and the exit code is
    // -1.
    process.start(QStandardPaths::findExecutable(program), arguments);
    if (!process.waitForStarted(StationTest::c_eventuallyMs) || !(finished.count() > 0 || finished.wait(StationTest::c_eventuallyMs + 5000))) {
        // Killed and waited for, so that the QProcess is not destroyed with its child still
        // running. The errors argument is left untouched on this path.
        process.kill();
        process.waitForFinished();
        *exitCode = -1;
        return QByteArray();
    }
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (errors)
        *errors = process.readAllStandardError();
    return process.readAllStandardOutput();
}

} // namespace HttpApiTest
