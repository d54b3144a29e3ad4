#include <information_server/results_server_worker.h>

#include "spooled_upload.h"

#include <comm/d_http_client.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/json/json_tools.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>
#include <QSet>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>


namespace {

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
    Connection *record = connection(socket);
    if (!record || record->discardingInput || record->answered) {
        // The body of a refused request, or what comes after the request
        // answered, may still be on its way: it goes as it comes, never
        // into the buffer.
        char scratch[16 * 1024];
        while (socket->read(scratch, sizeof scratch) > 0) {
        }
        return;
    }
    // What has come, in one block of its size: readAll() of a socket makes a
    // block of the read-buffer size (16 KiB) and more before cutting it down.
    handleReaderOutcome(socket, record, record->reader.read(socket->read(socket->bytesAvailable())));
}

void ResultsServer::handleReaderOutcome(QTcpSocket *socket, Connection *record, HttpRequestReader::Outcome outcome)
{
    const HttpRequestReader &reader = record->reader;
    switch (outcome) {
    case HttpRequestReader::Outcome::HeaderTooLong: {
        QString tail;
        if (mayWarn(socket, QStringLiteral("header"), &tail))
            D_LOG(critical) << "[ResultsServer] ERROR: Request header block longer than"
                            << InformationServerSettings::c_maxHeaderBlockSize << "bytes, connection dropped"
                            << qUtf8Printable(tail);
        reportRefusal(socket, QStringLiteral("connection dropped: header block too long"));
        socket->abort();
        return;
    }
    case HttpRequestReader::Outcome::BadRequestLine:
        socket->disconnectFromHost();
        return;
    case HttpRequestReader::Outcome::ConflictingLengths: {
        QString tail;
        if (mayWarn(socket, QStringLiteral("lengths"), &tail))
            D_LOG(critical) << "[ResultsServer] ERROR: Content-Length values that disagree:" << reader.contentLengths()
                            << qUtf8Printable(tail);
        reportRefusal(socket, QStringLiteral("%1 %2 refused: Content-Length values that disagree")
                                  .arg(reader.method(), QUrl(reader.target(), QUrl::TolerantMode).path()));
        sendRefusalBeforeBody(socket, 400, CeApiInvalidSequenceInformation);
        return;
    }
    case HttpRequestReader::Outcome::BodyTooLarge: {
        // Refused before a byte of the body is read or awaited.
        QString tail;
        if (mayWarn(socket, QStringLiteral("too large"), &tail))
            D_LOG(critical) << "[ResultsServer] ERROR: Content-Length above the limit of" << reader.bodyBound()
                            << "bytes of" << reader.method() << reader.path() << ":"
                            << reader.contentLengths().value(0) << qUtf8Printable(tail);
        reportRefusal(
            socket, QStringLiteral("%1 %2 refused: body above the limit").arg(reader.method(), reader.path()));
        sendRefusalBeforeBody(socket, 413, CeApiInvalidSequenceInformation);
        return;
    }
    case HttpRequestReader::Outcome::BodyNotStored: {
        QString tail;
        if (mayWarn(socket, QStringLiteral("not stored"), &tail))
            D_LOG(critical) << "[ResultsServer] ERROR: The upload could not be written to its temporary file:"
                            << (record->spool ? record->spool->errorString() : QString()) << qUtf8Printable(tail);
        sendRefusalBeforeBody(socket, 500, CeApiInternalError);
        return;
    }
    case HttpRequestReader::Outcome::Incomplete:
    case HttpRequestReader::Outcome::Complete:
        break;
    }
    if (!reader.hasHead())
        return;
    if (record->spoolFailed) {
        sendRefusalBeforeBody(socket, 500, CeApiInternalError);
        return;
    }

    // Large bodies are held whole in memory, or written to disk: only a few are read at a time.
    if (reader.bodyLength() > m_limits.maxCommandBodySize() && !record->upload) {
        const int uploads = uploadsBeingRead();
        if (uploads >= m_limits.maxConcurrentUploads()) {
            QString tail;
            if (mayWarn(socket, QStringLiteral("uploads"), &tail))
                D_LOG(critical) << "[ResultsServer] ERROR:" << uploads << "uploads already being received, refused:"
                                << reader.method() << reader.path() << qUtf8Printable(tail);
            reportRefusal(socket,
                QStringLiteral("%1 %2 refused: too many uploads at a time").arg(reader.method(), reader.path()));
            sendRefusalBeforeBody(socket, 503, CeApiInternalError);
            return;
        }
        record->upload = true;
    }
    if (outcome != HttpRequestReader::Outcome::Complete)
        return;

    // One request per connection: what follows it is never served.
    const QPointer<QTcpSocket> guard(socket);
    const bool moreFollows = reader.moreFollows();
    record->upload = false;
    record->answered = true;
    if (moreFollows)
        record->discardingInput = true;
    // The record may go with the socket while the request is handled.
    dispatchRequest(socket, reader.method(), reader.target(), reader.body(), reader.headers());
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
    // A file upload already on disk; the connection's record may go while the route runs.
    const Connection *record = connection(socket);
    const std::shared_ptr<QTemporaryFile> spool = record ? record->spool : nullptr;

    if (method == QLatin1String("GET")) {
        const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems();
        for (const auto &item : items)
            params.insert(item.first, item.second);
    } else if (method == QLatin1String("POST") && (!body.isEmpty() || spool)) {
        const QString contentType = headerValue(headers, QStringLiteral("Content-Type")).toLower();
        if (contentType == QLatin1String("application/octet-stream")) {
            const QString fileName = DHttpClient::fileNameFromContentDisposition(
                headerValue(headers, QStringLiteral("Content-Disposition")));
            if (fileName.isEmpty()) {
                D_LOG(critical) << "[ResultsServer] ERROR: No filename found in Content-Disposition header";
                sendErrorResponse(socket, 400, CeApiInvalidSequenceInformation);
                return;
            }
            if (spool)
                params.insert(QStringLiteral("file"), QVariant::fromValue(SpooledUpload { spool }));
            else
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

QIODevice *ResultsServer::spoolUpload(QTcpSocket *socket, const HttpRequestReader &reader)
{
    Connection *record = connection(socket);
    // A worker without its folder (a test's) holds the body as before; the route refuses it.
    if (!record || m_sequencesDirectoryPath.isEmpty() || reader.method() != QLatin1String("POST")
        || !isUploadCommand(reader.path().mid(1)) || !reader.isFileBody() || reader.bodyLength() <= 0)
        return nullptr;
    // One refused for the number of uploads at a time is answered so at once.
    if (reader.bodyLength() > m_limits.maxCommandBodySize() && uploadsBeingRead() >= m_limits.maxConcurrentUploads())
        return nullptr;
    // Hidden, beside the targets: neither listed nor mirrored, and renamed into its place in one step.
    auto spool = std::make_shared<QTemporaryFile>(entryPath(m_sequencesDirectoryPath, QStringLiteral(".upload-XXXXXX")));
    if (!spool->open()) {
        D_LOG(critical) << "[ResultsServer] ERROR: No temporary file for an upload in the sequences folder"
                        << m_sequencesDirectoryPath << spool->errorString();
        record->spoolFailed = true;
        return nullptr;
    }
    // Named now (an unnamed file of the system's would be named only at the end): what is on
    // its way can be seen on the disk, and is removed with the connection.
    D_LOG(debug) << "[ResultsServer] Upload of" << reader.bodyLength() << "bytes into" << spool->fileName();
    record->spool = spool;
    return spool.get();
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
