#include <information_server/results_server_worker.h>

#include <comm/d_http_client.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/json/json_tools.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <limits>

namespace {

const char c_bufferProperty[] = "buffer";
// The connection's request was dispatched: nothing more of it is read.
const char c_answeredProperty[] = "answered";
const QByteArray c_headerEnd = QByteArrayLiteral("\r\n\r\n");
const int c_headerEndSize = 4;

using Headers = QMap<QString, QString>;

//! The last value of the header \a name, whatever the letter case it was sent in.
QString headerValue(const Headers &headers, const QString &name)
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return QString();
}

//! A header line; of several lines of one name, in any letter case, the last one counts.
void addHeader(Headers &headers, const QString &name, const QString &value)
{
    for (auto it = headers.begin(); it != headers.end();) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            it = headers.erase(it);
        else
            ++it;
    }
    headers.insert(name, value);
}

struct RequestHead
{
    QString method;
    QString target;
    Headers headers;
    //! Every "Content-Length" value, in the order of the lines.
    QStringList contentLengths;
};

//! Cuts the header block; false when its request line has fewer than two words.
bool parseHead(const QByteArray &block, RequestHead *head)
{
    const int zero = block.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? block : block.left(zero));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const QStringList requestLine = lines.first().split(QLatin1Char(' '));
    if (requestLine.size() < 2)
        return false;
    head->method = requestLine.at(0);
    head->target = requestLine.at(1);
    for (int i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 1)
            continue;
        const QString name = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (name.compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) == 0)
            head->contentLengths.append(value.split(QLatin1Char(',')));
        addHeader(head->headers, name, value);
    }
    return true;
}

/*!
 * Whether the "Content-Length" values say different things: two lengths
 * that disagree leave the body's end to a guess, and a peer or a proxy in
 * between may guess otherwise (request smuggling). One value repeated is
 * one length.
 */
bool hasConflictingLengths(const RequestHead &head)
{
    for (const QString &value : head.contentLengths) {
        if (value.trimmed() != head.contentLengths.first().trimmed())
            return true;
    }
    return false;
}

enum class BodyLength { Valid, TooLarge };

/*!
 * The announced body length. A value that is no number, or a negative one,
 * counts as 0, so the framer never removes less than the header block; a
 * number too big to read is too large for any bound.
 */
BodyLength announcedBodyLength(const RequestHead &head, qint64 maximum, qint64 *length)
{
    // A request is held whole in one byte array.
    maximum = qMin(maximum, qint64(std::numeric_limits<int>::max()) - InformationServerSettings::c_maxHeaderBlockSize);
    const QString text = head.contentLengths.isEmpty() ? QString() : head.contentLengths.first().trimmed();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok) {
        static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
        *length = 0;
        return digits.match(text).hasMatch() ? BodyLength::TooLarge : BodyLength::Valid;
    }
    *length = qMax<qint64>(0, value);
    return *length > maximum ? BodyLength::TooLarge : BodyLength::Valid;
}

} // namespace

bool ResultsServer::isPostCommand(const QString &command)
{
    static const QSet<QString> commands{QStringLiteral("uploadSequence"), QStringLiteral("uploadElements"),
                                        QStringLiteral("deleteSequence"), QStringLiteral("startSequence")};
    return commands.contains(command);
}

bool ResultsServer::isUploadCommand(const QString &command)
{
    static const QSet<QString> commands{QStringLiteral("uploadSequence"), QStringLiteral("uploadElements")};
    return commands.contains(command);
}

void ResultsServer::sltHandleSocketReadyRead(QTcpSocket *socket)
{
    if (!socket)
        return;
    const QPointer<QTcpSocket> guard(socket);

    if (isDiscardingInput(socket) || socket->property(c_answeredProperty).toBool()) {
        // The body of a refused request, or what comes after the request
        // answered, may still be on its way: it goes as it comes, never
        // into the buffer.
        char scratch[16 * 1024];
        while (socket->read(scratch, sizeof scratch) > 0) {
        }
        return;
    }

    // Dropping the property's reference first lets the buffer grow in place.
    QByteArray buffer = socket->property(c_bufferProperty).toByteArray();
    socket->setProperty(c_bufferProperty, QByteArray());
    // What has come, in one block of its size: readAll() of a socket makes a
    // block of the read-buffer size (16 KiB) and more before cutting it down.
    buffer += socket->read(socket->bytesAvailable());

    const int headerEnd = buffer.indexOf(c_headerEnd);
    const bool headerTooLong = headerEnd < 0 ? buffer.size() > InformationServerSettings::c_maxHeaderBlockSize
                                             : headerEnd + c_headerEndSize > InformationServerSettings::c_maxHeaderBlockSize;
    if (headerTooLong) {
        QString tail;
        if (mayWarn(socket, QStringLiteral("header"), &tail))
            D_LOG(critical) << "[ResultsServer] ERROR: Request header block longer than"
                            << InformationServerSettings::c_maxHeaderBlockSize << "bytes, connection dropped"
                            << qUtf8Printable(tail);
        reportRefusal(socket, QStringLiteral("connection dropped: header block too long"));
        socket->abort();
        return;
    }
    if (headerEnd < 0) {
        socket->setProperty(c_bufferProperty, buffer);
        return;
    }

    RequestHead head;
    if (!parseHead(buffer.left(headerEnd), &head)) {
        socket->disconnectFromHost();
        return;
    }

    if (hasConflictingLengths(head)) {
        QString tail;
        if (mayWarn(socket, QStringLiteral("lengths"), &tail))
            D_LOG(critical) << "[ResultsServer] ERROR: Content-Length values that disagree:" << head.contentLengths
                            << qUtf8Printable(tail);
        reportRefusal(socket, QStringLiteral("%1 %2 refused: Content-Length values that disagree")
                                  .arg(head.method, QUrl(head.target, QUrl::TolerantMode).path()));
        sendRefusalBeforeBody(socket, 400, CeApiInvalidSequenceInformation);
        return;
    }

    // Each route has its own bound: only uploads carry large bodies.
    const QString path = QUrl(head.target, QUrl::TolerantMode).path(QUrl::FullyDecoded);
    const qint64 maximum = m_limits.maxBodySize(head.method, path);
    qint64 bodyLength = 0;
    if (announcedBodyLength(head, maximum, &bodyLength) == BodyLength::TooLarge) {
        // Refused before a byte of the body is read or awaited.
        QString tail;
        if (mayWarn(socket, QStringLiteral("too large"), &tail))
            D_LOG(critical) << "[ResultsServer] ERROR: Content-Length above the limit of" << maximum << "bytes of"
                            << head.method << path << ":" << head.contentLengths.value(0) << qUtf8Printable(tail);
        reportRefusal(socket, QStringLiteral("%1 %2 refused: body above the limit").arg(head.method, path));
        sendRefusalBeforeBody(socket, 413, CeApiInvalidSequenceInformation);
        return;
    }
    // Large bodies are held whole in memory: only a few are read at a time.
    if (bodyLength > m_limits.maxCommandBodySize() && !m_uploads.contains(socket)) {
        if (m_uploads.size() >= m_limits.maxConcurrentUploads()) {
            QString tail;
            if (mayWarn(socket, QStringLiteral("uploads"), &tail))
                D_LOG(critical) << "[ResultsServer] ERROR:" << m_uploads.size()
                                << "uploads already being received, refused:" << head.method << path
                                << qUtf8Printable(tail);
            reportRefusal(socket, QStringLiteral("%1 %2 refused: too many uploads at a time").arg(head.method, path));
            sendRefusalBeforeBody(socket, 503, CeApiInternalError);
            return;
        }
        m_uploads.insert(socket);
    }

    const qint64 bodyStart = headerEnd + c_headerEndSize;
    if (buffer.size() < bodyStart + bodyLength) {
        socket->setProperty(c_bufferProperty, buffer);
        return;
    }

    // One request per connection: what follows it is never served.
    m_uploads.remove(socket);
    const bool moreFollows = buffer.size() > bodyStart + bodyLength;
    const QByteArray body = buffer.mid(int(bodyStart), int(bodyLength));
    buffer.clear();
    socket->setProperty(c_answeredProperty, true);
    if (moreFollows)
        discardFurtherInput(socket);
    dispatchRequest(socket, head.method, head.target, body, head.headers);
    if (guard && moreFollows)
        closeWhenAnswered(socket);
}

void ResultsServer::dispatchRequest(QTcpSocket *socket, const QString &method, const QString &target,
                                    const QByteArray &body, const QMap<QString, QString> &headers)
{
    if (!socket || !socket->isOpen()) {
        D_LOG(critical) << "[ResultsServer] Socket is null or not open. Unable to send response.";
        return;
    }

    const QUrl url(target, QUrl::TolerantMode);
    QVariantMap params;

    if (method == QLatin1String("GET")) {
        const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems();
        for (const auto &item : items)
            params.insert(item.first, item.second);
    } else if (method == QLatin1String("POST") && !body.isEmpty()) {
        const QString contentType = headerValue(headers, QStringLiteral("Content-Type")).toLower();
        if (contentType == QLatin1String("application/octet-stream")) {
            const QString fileName = DHttpClient::fileNameFromContentDisposition(
                headerValue(headers, QStringLiteral("Content-Disposition")));
            if (fileName.isEmpty()) {
                D_LOG(critical) << "[ResultsServer] ERROR: No filename found in Content-Disposition header";
                sendErrorResponse(socket, 400, CeApiInvalidSequenceInformation);
                return;
            }
            params.insert(QStringLiteral("file"), body);
            params.insert(QStringLiteral("fileName"), fileName);
        } else if (!contentType.isEmpty() && !contentType.startsWith(QLatin1String("application/json"))) {
            D_LOG(critical) << "[ResultsServer] ERROR: Unsupported Content-Type:" << contentType;
            sendErrorResponse(socket, 500, CeApiInvalidSequenceInformation);
            return;
        } else {
            // A body that names a member twice is refused like any invalid JSON.
            QJsonParseError error;
            const QJsonDocument document = JsonTools::parseDocument(body, &error);
            if (error.error != QJsonParseError::NoError || !document.isObject()) {
                QString tail;
                if (mayWarn(socket, QStringLiteral("invalid JSON"), &tail))
                    D_LOG(critical) << "[ResultsServer] ERROR: Invalid JSON in POST body" << qUtf8Printable(tail);
                sendErrorResponse(socket, 400, CeApiInvalidSequenceInformation);
                return;
            }
            params = document.object().toVariantMap();
        }
    }

    const QString path = url.path(QUrl::FullyDecoded);
    setDispatchedRequest(socket, method, path);
    const RouteHandler handler = m_routes.value(qMakePair(method, path), nullptr);
    if (!handler) {
        QString tail;
        if (mayWarn(socket, QStringLiteral("route"), &tail))
            D_LOG(critical) << "[ResultsServer] Route not found:" << method << path << qUtf8Printable(tail);
        sendErrorResponse(socket, 404, CeApiFileNotFound);
        return;
    }
    (this->*handler)(socket, params);
}

void ResultsServer::registerRoutes()
{
    addRoute(QStringLiteral("GET"), QStringLiteral("getStatus"), &ResultsServer::handleGetStatus);
    addRoute(QStringLiteral("GET"), QStringLiteral("getSequenceStatus"), &ResultsServer::handleGetSequenceStatus);
    addRoute(QStringLiteral("GET"), QStringLiteral("getSequencesList"), &ResultsServer::handleGetSequencesList);
    addRoute(QStringLiteral("GET"), QStringLiteral("getElements"), &ResultsServer::handleGetElements);
    addRoute(QStringLiteral("GET"), QStringLiteral("checkStatus"), &ResultsServer::handleCheckStatus);
    addRoute(QStringLiteral("GET"), QStringLiteral("getResultfile"), &ResultsServer::handleGetResultfile);
    addRoute(QStringLiteral("GET"), QStringLiteral("getSequencefile"), &ResultsServer::handleGetSequencefile);
    addRoute(QStringLiteral("POST"), QStringLiteral("uploadSequence"), &ResultsServer::handleUploadSequence);
    addRoute(QStringLiteral("POST"), QStringLiteral("uploadElements"), &ResultsServer::handleUploadElements);
    addRoute(QStringLiteral("POST"), QStringLiteral("deleteSequence"), &ResultsServer::handleDeleteSequence);
    addRoute(QStringLiteral("POST"), QStringLiteral("startSequence"), &ResultsServer::handleStartSequence);
}

void ResultsServer::addRoute(const QString &method, const QString &command, RouteHandler handler)
{
    m_routes.insert(qMakePair(method, QStringLiteral("/") + command), handler);
}
