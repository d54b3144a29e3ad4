#include <information_server/results_server_worker.h>

#include <utilities/logging/d_utilities_log.h>
#include "file_reply_stream.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#else
#include <winsock2.h>
#endif

namespace {

// Built during the library's static initialisation, before any server thread runs.
const QHash<int, QByteArray> c_reasonPhrases{
    {400, QByteArrayLiteral("Bad Request")},
    {404, QByteArrayLiteral("Not Found")},
    {413, QByteArrayLiteral("Payload Too Large")},
    {500, QByteArrayLiteral("Internal Server Error")},
    {503, QByteArrayLiteral("Service Unavailable")},
};

const QHash<int, QString> c_errorTexts{
    {CeApiFileNotFound, QStringLiteral("file not found")},
    {CeApiInternalError, QStringLiteral("internal error")},
    {CeApiInvalidSequenceInformation, QStringLiteral("invalid sequence information")},
    {CeApiSequencerNotAvailable, QStringLiteral("sequencer not available")},
    {CeApiServerNotConfigured, QStringLiteral("server not fully configured (workstation name missing)")},
};

const QByteArray c_lineEnd = QByteArrayLiteral("\r\n");

//! Sends the end of the stream after what was written, while the socket still reads.
void shutDownSending(QTcpSocket *socket)
{
    // A TLS connection still holds encrypted bytes of the reply below what
    // it reports as unwritten: its peer reads the reply's length and closes.
    if (qobject_cast<QSslSocket *>(socket) || socket->socketDescriptor() == -1)
        return;
#ifdef Q_OS_UNIX
    ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
#else
    ::shutdown(SOCKET(socket->socketDescriptor()), SD_SEND);
#endif
}

// A value holding a line break would end its header line early and let the
// rest pass for further headers (names taken from stored files reach here).
QByteArray headerValue(const QVariant &value)
{
    QByteArray text = value.toString().toUtf8();
    text.replace('\r', QByteArray()).replace('\n', QByteArray());
    return text;
}

bool isWritable(const QTcpSocket *socket)
{
    return socket && socket->isOpen();
}

} // namespace

QByteArray ResultsServer::reasonPhrase(int statusCode)
{
    return c_reasonPhrases.value(statusCode, QByteArrayLiteral("Error"));
}

QString ResultsServer::errorText(EnApiErrorCode code)
{
    return c_errorTexts.value(code, QStringLiteral("internal error"));
}

QList<EnApiErrorCode> ResultsServer::errorCodes()
{
    QList<EnApiErrorCode> codes;
    for (auto it = c_errorTexts.cbegin(); it != c_errorTexts.cend(); ++it)
        codes.append(EnApiErrorCode(it.key()));
    std::sort(codes.begin(), codes.end());
    return codes;
}

QByteArray ResultsServer::replyHead(int statusCode, const QByteArray &reason, qint64 contentLength,
                                    const QVariantMap &headers)
{
    QByteArray head;
    head += "HTTP/1.1 " + QByteArray::number(statusCode) + ' ' + reason + c_lineEnd;
    head += "Content-Length: " + QByteArray::number(contentLength) + c_lineEnd;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        // The length written above is the only one that can be right.
        if (it.key().compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) == 0)
            continue;
        head += it.key().toUtf8() + ": " + headerValue(it.value()) + c_lineEnd;
    }
    head += "Connection: close" + c_lineEnd;
    head += c_lineEnd;
    return head;
}

void ResultsServer::sendHttpResponse(QTcpSocket *socket, int statusCode, const QByteArray &reason,
                                     const QByteArray &body, const QVariantMap &headers)
{
    if (!isWritable(socket)) {
        D_LOG(critical) << "[ResultsServer] sendHttpResponse: Socket is null or not open";
        return;
    }

    QByteArray message = replyHead(statusCode, reason, body.size(), headers);
    message += body;
    if (socket->write(message) != message.size())
        D_LOG(warning) << "Failed to write to socket:" << socket->errorString();
    endReply(socket, statusCode, body);
}

void ResultsServer::endReply(QTcpSocket *socket, int statusCode, const QByteArray &body)
{
    // A command the station did not carry out is a security event of its sender.
    const Connection *record = connection(socket);
    const QString request = record ? record->request : QString();
    if (statusCode != 200 && request.startsWith(QLatin1String("POST ")))
        reportRefusal(socket, QStringLiteral("%1 refused: %2 %3").arg(request).arg(statusCode).arg(QString::fromUtf8(body)));

    // A refusal before the body keeps reading until the peer closes.
    if (isDiscardingInput(socket))
        return;
    // What is still buffered goes out before the connection closes; the
    // socket deletes itself once disconnected.
    socket->disconnectFromHost();
}

bool ResultsServer::isDiscardingInput(const QTcpSocket *socket) const
{
    const Connection *record = connection(socket);
    return record && record->discardingInput;
}

void ResultsServer::discardFurtherInput(const QTcpSocket *socket)
{
    if (Connection *record = connection(socket))
        record->discardingInput = true;
}

void ResultsServer::setDispatchedRequest(const QTcpSocket *socket, const QString &method, const QString &path)
{
    if (Connection *record = connection(socket))
        record->request = method + QLatin1Char(' ') + path;
}

void ResultsServer::sendRefusalBeforeBody(QTcpSocket *socket, int httpStatus, EnApiErrorCode code)
{
    if (!isWritable(socket)) {
        D_LOG(critical) << "[ResultsServer] Socket is null or not open. Unable to send response.";
        return;
    }
    // Closing at once with the body's bytes unread would make the peer's
    // system answer with a reset, which may destroy the reply before the
    // peer has read it.
    discardFurtherInput(socket);
    sendErrorResponse(socket, httpStatus, code);
    closeWhenAnswered(socket);
}

void ResultsServer::closeWhenAnswered(QTcpSocket *socket)
{
    if (!isWritable(socket))
        return;
    discardFurtherInput(socket);
    auto *sent = new QObject(socket);
    const auto closeSendingWhenFlushed = [socket, sent] {
        // A file still being sent comes first.
        if (socket->bytesToWrite() > 0 || FileReplyStream::isSending(socket))
            return;
        delete sent;
        shutDownSending(socket);
    };
    connect(socket, &QTcpSocket::bytesWritten, sent, closeSendingWhenFlushed);
    // A peer that keeps sending is not waited for longer than a silent one.
    const int deadlineMs = m_limits.requestIdleTimeoutMs();
    QTimer::singleShot(deadlineMs, socket, [this, socket, deadlineMs] {
        QString tail;
        if (mayWarn(socket, QStringLiteral("still sending"), &tail)) {
            D_LOG(critical) << "[ResultsServer] ERROR: Refused body still arriving after" << deadlineMs
                            << "ms, connection dropped:" << getSocketLink(socket) << qUtf8Printable(tail);
        }
        socket->abort();
    });
    closeSendingWhenFlushed();
}

void ResultsServer::sendJsonResponse(QTcpSocket *socket, const QVariantMap &data)
{
    if (!isWritable(socket)) {
        D_LOG(critical) << "[ResultsServer] Socket is null or not open. Unable to send response.";
        return;
    }
    const QByteArray body = QJsonDocument(QJsonObject::fromVariantMap(data)).toJson(QJsonDocument::Compact);
    sendHttpResponse(socket, 200, QByteArrayLiteral("OK"), body,
                     {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}});
}

void ResultsServer::sendErrorResponse(QTcpSocket *socket, int httpStatus, EnApiErrorCode code)
{
    if (!isWritable(socket)) {
        D_LOG(critical) << "[ResultsServer] Socket is null or not open. Unable to send response.";
        return;
    }
    const QJsonObject error{{QStringLiteral("error"), errorText(code)},
                            {QStringLiteral("errorCode"), static_cast<int>(code)}};
    sendHttpResponse(socket, httpStatus, reasonPhrase(httpStatus), QJsonDocument(error).toJson(QJsonDocument::Compact),
                     {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}});
}
