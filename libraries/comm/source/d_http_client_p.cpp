#include "d_http_client_p.h"

#include <comm/d_ssl_errors.h>
#include <utilities/logging/d_utilities_log.h>
#include "host_name_lookup_p.h"
#include <utilities/json/json_tools.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHostAddress>
#include <QMetaEnum>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Content types whose body is delivered as a file without a JSON attempt.
const char *const c_binaryContentTypes[] = {"octet-stream", "application/zip", "application/pdf",
                                            "application/x-sqlite3"};

bool isBinaryContentType(const QString &lowerCaseType)
{
    for (const char *binary : c_binaryContentTypes) {
        if (lowerCaseType.contains(QLatin1String(binary)))
            return true;
    }
    return false;
}

// The query of a GET or DELETE: every key and value is percent-encoded
// whole, so that characters with a meaning in a query ("+", "&", "=", "%",
// "#") reach the server as the caller gave them.
QUrl withQuery(QUrl url, const QVariantMap &parameters)
{
    if (parameters.isEmpty())
        return url;
    QUrlQuery query;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(it.key())),
                           QString::fromLatin1(QUrl::toPercentEncoding(it.value().toString())));
    }
    url.setQuery(query);
    return url;
}

// A header name or value that could end its line would let the caller's
// text write further headers or a second request onto the connection.
bool breaksHeaderLine(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

QMutex s_networkAccessFactoryLock;
DHttpClient::NetworkAccessFactory s_networkAccessFactory;

QNetworkAccessManager *makeNetworkAccessManager(QObject *parent)
{
    QMutexLocker locker(&s_networkAccessFactoryLock);
    QNetworkAccessManager *manager = s_networkAccessFactory ? s_networkAccessFactory(parent) : nullptr;
    return manager ? manager : new QNetworkAccessManager(parent);
}

} // namespace

DHttpClientPrivate::DHttpClientPrivate(DHttpClient *publicObject)
    : QObject(publicObject)
    , q(publicObject)
    , manager(makeNetworkAccessManager(this))
    , timeoutTimer(new QTimer(this))
{
    // Requests go to stations and controllers of the plant network: a proxy
    // set for the desktop must never see them.
    manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    timeoutTimer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early: a request always gets its full time.
    timeoutTimer->setTimerType(Qt::PreciseTimer);
    connect(timeoutTimer, &QTimer::timeout, this, &DHttpClientPrivate::onTimeout);
}

DHttpClientPrivate::~DHttpClientPrivate()
{
    // The owner is going away: end the transfer without reporting to it.
    if (QNetworkReply *reply = currentReply.data()) {
        detach(reply);
        reply->abort();
    }
}

void DHttpClientPrivate::executeGet(const QUrl &url, const QVariantMap &parameters)
{
    if (!hasPublic("executeGet"))
        return;
    QNetworkRequest request(withQuery(url, parameters));
    applySslConfiguration(request);
    send(request, [this](const QNetworkRequest &sent) { return manager->get(sent); }, Progress::Download,
        "Failed to create GET request");
}

void DHttpClientPrivate::executePost(const QUrl &url, const QVariantMap &data)
{
    if (!hasPublic("executePost"))
        return;
    const QByteArray body = jsonBody(data);
    send(jsonRequest(url), [this, body](const QNetworkRequest &sent) { return manager->post(sent, body); },
        Progress::Upload, "Failed to create POST request");
}

void DHttpClientPrivate::executePut(const QUrl &url, const QVariantMap &data)
{
    if (!hasPublic("executePut"))
        return;
    const QByteArray body = jsonBody(data);
    send(jsonRequest(url), [this, body](const QNetworkRequest &sent) { return manager->put(sent, body); },
        Progress::Upload, "Failed to create PUT request");
}

void DHttpClientPrivate::executeDelete(const QUrl &url, const QVariantMap &parameters)
{
    if (!hasPublic("executeDelete"))
        return;
    QNetworkRequest request(withQuery(url, parameters));
    applySslConfiguration(request);
    send(request, [this](const QNetworkRequest &sent) { return manager->deleteResource(sent); }, Progress::None,
        "Failed to create DELETE request");
}

void DHttpClientPrivate::executePostBinary(const QUrl &url, const QByteArray &data, const QString &contentType,
                                           const QVariantMap &headers)
{
    if (!hasPublic("executePostBinary"))
        return;
    QNetworkRequest request(url);
    if (breaksHeaderLine(contentType.toUtf8())) {
        D_LOG(critical) << "DHttpClient: Invalid header in postBinary(): Content-Type";
        emit q->errorOccurred(QStringLiteral("Invalid header: Content-Type"));
        return;
    }
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const QByteArray value = it.value().toString().toUtf8();
        if (name.isEmpty() || breaksHeaderLine(name) || breaksHeaderLine(value) || name.contains(':')) {
            D_LOG(critical) << "DHttpClient: Invalid header in postBinary():" << it.key();
            emit q->errorOccurred(QStringLiteral("Invalid header: %1").arg(it.key()));
            return;
        }
        request.setRawHeader(name, value);
    }
    applySslConfiguration(request);
    send(request, [this, data](const QNetworkRequest &sent) { return manager->post(sent, data); }, Progress::Upload,
        "Failed to create POST binary request");
}

QNetworkRequest DHttpClientPrivate::jsonRequest(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    applySslConfiguration(request);
    return request;
}

QByteArray DHttpClientPrivate::jsonBody(const QVariantMap &data)
{
    return QJsonDocument::fromVariant(data).toJson(QJsonDocument::Compact);
}

bool DHttpClientPrivate::hasPublic(const char *operation) const
{
    if (q)
        return true;
    D_LOG(critical) << QByteArray(QByteArray("DHttpClientPrivate::") + operation + ": null public pointer").constData();
    return false;
}

void DHttpClientPrivate::applySslConfiguration(QNetworkRequest &request) const
{
    if (!hasSslConfiguration)
        return;
    request.setSslConfiguration(sslConfiguration);
    D_LOG(debug) << "[-- SSL --] :" << "DHttpClient: Applied SSL configuration to request";
}

void DHttpClientPrivate::send(const QNetworkRequest &request, const Sender &sender, Progress progress,
    const char *failure)
{
    const QString host = request.url().host();
    if (host.isEmpty() || !QHostAddress(host).isNull()) {
        startReply(sender(request), progress, failure);
        return;
    }
    const quint64 lookup = ++lastLookup;
    lookupInFlight = lookup;
    // The deadline runs from now; the reply gets what the lookup left of it.
    timeoutTimer->start(timeoutMs);
    HostNameLookup::lookUp(host, this,
        [this, lookup, request, sender, progress, failure, host](const QList<QHostAddress> &addresses) {
            if (lookup != lookupInFlight)
                return;
            lookupInFlight = 0;
            if (addresses.isEmpty()) {
                timeoutTimer->stop();
                const QString message = QStringLiteral("Host %1 not found (%2)")
                                            .arg(host, networkErrorName(QNetworkReply::HostNotFoundError));
                D_LOG(critical) << "DHttpClient: Network error:" << QNetworkReply::HostNotFoundError << "-"
                                << qUtf8Printable(message);
                emit q->errorOccurred(message);
                return;
            }
            sendTo(addresses.first(), request, sender, progress, failure);
        });
}

void DHttpClientPrivate::sendTo(const QHostAddress &address, QNetworkRequest request, const Sender &sender,
    Progress progress, const char *failure)
{
    QUrl url = request.url();
    const QString host = url.host();
    // The server hears the name, as it would have without the lookup.
    if (!request.hasRawHeader("Host")) {
        QByteArray authority = QUrl::toAce(host);
        if (url.port() != -1)
            authority += ':' + QByteArray::number(url.port());
        request.setRawHeader("Host", authority);
    }
    if (request.peerVerifyName().isEmpty())
        request.setPeerVerifyName(host);
    url.setHost(address.toString());
    request.setUrl(url);
    startReply(sender(request), progress, failure);
}

void DHttpClientPrivate::dropLookup()
{
    if (!lookupInFlight)
        return;
    lookupInFlight = 0;
    timeoutTimer->stop();
}

void DHttpClientPrivate::startReply(QNetworkReply *reply, Progress progress, const char *failure)
{
    if (!reply) {
        D_LOG(critical) << "DHttpClient:" << failure;
        emit q->errorOccurred(QString::fromLatin1(failure));
        return;
    }
    currentReply = reply;
    connect(reply, &QNetworkReply::finished, this, &DHttpClientPrivate::onReplyFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &DHttpClientPrivate::onReplyError);
    connect(reply, &QNetworkReply::sslErrors, this, &DHttpClientPrivate::onSslErrors);
    if (progress == Progress::Download)
        connect(reply, &QNetworkReply::downloadProgress, this, &DHttpClientPrivate::onDownloadProgress);
    else if (progress == Progress::Upload)
        connect(reply, &QNetworkReply::uploadProgress, this, &DHttpClientPrivate::onUploadProgress);
    // Already running when a lookup of the host's name came first.
    if (!timeoutTimer->isActive())
        timeoutTimer->start(timeoutMs);
}

void DHttpClientPrivate::detach(QNetworkReply *reply)
{
    timeoutTimer->stop();
    reply->disconnect(this);
    if (currentReply == reply)
        currentReply.clear();
    reply->deleteLater();
}

void DHttpClientPrivate::fail(QNetworkReply *reply, const QString &message)
{
    detach(reply);
    emit q->errorOccurred(message);
}

void DHttpClientPrivate::cancelInFlight()
{
    if (lookupInFlight) {
        dropLookup();
        const QString message = QStringLiteral("Operation canceled (%1)")
                                    .arg(networkErrorName(QNetworkReply::OperationCanceledError));
        D_LOG(critical) << "DHttpClient: Network error:" << QNetworkReply::OperationCanceledError << "-"
                        << qUtf8Printable(message);
        emit q->errorOccurred(message);
        return;
    }
    QNetworkReply *reply = currentReply.data();
    if (!reply)
        return;
    // Aborting a running reply reports OperationCanceledError through
    // onReplyError at once; a reply that had already finished stays silent,
    // and is reported here so that its request still ends in one report.
    reply->abort();
    if (currentReply == reply) {
        const QString message = QStringLiteral("%1 (%2)").arg(
            reply->errorString(), networkErrorName(QNetworkReply::OperationCanceledError));
        D_LOG(critical) << "DHttpClient: Network error:" << QNetworkReply::OperationCanceledError << "-"
                        << qUtf8Printable(message);
        fail(reply, message);
    }
}

void DHttpClientPrivate::bindCallback(const HttpReplyCallback &callback)
{
    // Both adapters share one record: whichever runs first cuts both
    // connections before it calls back, so a report emitted from inside the
    // callback (a new request refused at once) cannot reach it a second time.
    struct Binding
    {
        HttpReplyCallback callback;
        QMetaObject::Connection finished;
        QMetaObject::Connection failed;

        HttpReplyCallback take()
        {
            QObject::disconnect(finished);
            QObject::disconnect(failed);
            return std::exchange(callback, HttpReplyCallback());
        }
    };
    auto binding = std::make_shared<Binding>();
    binding->callback = callback;
    binding->finished = connect(
        q, &DHttpClient::requestFinished, q,
        [binding](int statusCode, const QVariantMap &response) {
            if (const HttpReplyCallback callback = binding->take())
                callback(statusCode == 200, statusCode, response);
        },
        Qt::DirectConnection);
    binding->failed = connect(
        q, &DHttpClient::errorOccurred, q,
        [binding](const QString &error) {
            if (const HttpReplyCallback callback = binding->take())
                callback(false, 0, QVariantMap{{QStringLiteral("error"), error}});
        },
        Qt::DirectConnection);
}

void DHttpClientPrivate::onReplyFinished()
{
    if (!hasPublic("onReplyFinished"))
        return;
    QNetworkReply *reply = currentReply.data();
    // A reply that failed was reported (and silenced) by onReplyError.
    if (reply && reply->error() == QNetworkReply::NoError)
        processResponse(reply);
}

void DHttpClientPrivate::onReplyError(QNetworkReply::NetworkError error)
{
    if (!hasPublic("onReplyError"))
        return;
    QNetworkReply *reply = currentReply.data();
    if (!reply) {
        D_LOG(critical) << "DHttpClient: null reply in onReplyError";
        return;
    }
    const QString message = QStringLiteral("%1 (%2)").arg(reply->errorString(), networkErrorName(error));
    D_LOG(critical) << "DHttpClient: Network error:" << error << "-" << qUtf8Printable(message);
    fail(reply, message);
}

void DHttpClientPrivate::onSslErrors(const QList<QSslError> &errors)
{
    if (!hasPublic("onSslErrors"))
        return;
    QNetworkReply *reply = currentReply.data();
    if (!reply) {
        D_LOG(critical) << "DHttpClient: null reply in onSslErrors";
        return;
    }
    const bool onlyHostNameMismatch = !errors.isEmpty()
        && std::all_of(errors.cbegin(), errors.cend(),
                       [](const QSslError &error) { return error.error() == QSslError::HostNameMismatch; });
    if (ignoreHostNameMismatch && onlyHostNameMismatch) {
        reply->ignoreSslErrors(errors);
        return;
    }
    if (ignoreTrustErrors) {
        const bool onlyTrustErrors = std::all_of(errors.cbegin(), errors.cend(), [](const QSslError &error) {
            return error.error() == QSslError::HostNameMismatch
                || error.error() == QSslError::SelfSignedCertificateInChain;
        });
        if (onlyTrustErrors) {
            reply->ignoreSslErrors(errors);
            return;
        }
    }
    for (const QSslError &error : errors)
        D_LOG(critical) << "DHttpClient: SSL error:" << qUtf8Printable(sslErrorDescription(error));
    // The reply is silenced rather than aborted; its deletion closes the
    // connection, and the handshake failure it would still report is not
    // a second report of this request.
    fail(reply, QStringLiteral("SSL errors:\n%1").arg(sslErrorDescriptions(errors)));
}

void DHttpClientPrivate::onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    if (!hasPublic("onDownloadProgress"))
        return;
    emit q->progressChanged(bytesReceived, bytesTotal);
}

void DHttpClientPrivate::onUploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    if (!hasPublic("onUploadProgress"))
        return;
    emit q->progressChanged(bytesSent, bytesTotal);
}

void DHttpClientPrivate::onTimeout()
{
    if (!hasPublic("onTimeout"))
        return;
    // The deadline this request was sent with; the setting may have changed since.
    D_LOG(critical) << "DHttpClient: Request timeout after" << timeoutTimer->interval() << "ms";
    dropLookup();
    // Silenced before the abort, so the cancellation that the abort raises
    // is not reported in place of the time-out.
    if (QNetworkReply *reply = currentReply.data()) {
        detach(reply);
        reply->abort();
    }
    emit q->errorOccurred(QStringLiteral("Request timeout"));
}

void DHttpClientPrivate::processResponse(QNetworkReply *reply)
{
    if (!hasPublic("processResponse"))
        return;
    if (!reply) {
        D_LOG(critical) << "DHttpClient: null reply in processResponse";
        emit q->errorOccurred(QStringLiteral("Internal error: null reply"));
        return;
    }
    const int statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const DHttpClient::RawHeaders headers = reply->rawHeaderPairs();
    detach(reply);
    emit q->requestFinished(statusCode, DHttpClient::decodeReply(contentType, headers, body));
}

QVariantMap DHttpClient::decodeReply(const QString &contentType, const RawHeaders &headers, const QByteArray &body)
{
    if (!isBinaryContentType(contentType.toLower())) {
        bool isJson = false;
        const QVariantMap parsed = DHttpClientPrivate::parseJsonBody(body, &isJson);
        if (isJson)
            return parsed;
    }

    QVariantMap file;
    file.insert(QStringLiteral("raw"), body);
    file.insert(QStringLiteral("contentType"), contentType);
    // The first header of the name, in any letter case, as QNetworkReply::rawHeader() finds it.
    QByteArray disposition;
    for (const QPair<QByteArray, QByteArray> &header : headers) {
        if (header.first.compare("Content-Disposition", Qt::CaseInsensitive) == 0) {
            disposition = header.second;
            break;
        }
    }
    QString fileName;
    if (!disposition.isEmpty()) {
        const QString text = QString::fromUtf8(disposition);
        file.insert(QStringLiteral("contentDisposition"), text);
        fileName = fileNameFromContentDisposition(text);
    }
    file.insert(QStringLiteral("file"), body);
    if (!fileName.isEmpty())
        file.insert(QStringLiteral("fileName"), fileName);
    QVariantMap names;
    for (const QPair<QByteArray, QByteArray> &header : headers)
        names.insert(QString::fromUtf8(header.first), QString::fromUtf8(header.second));
    file.insert(QStringLiteral("headers"), names);
    return file;
}

QVariantMap DHttpClientPrivate::parseJsonBody(const QByteArray &body, bool *ok)
{
    if (ok)
        *ok = false;
    if (body.isEmpty())
        return {};
    QJsonParseError error;
    // A server is a peer: a member named twice is refused (see JsonTools::parseDocument()).
    const QJsonDocument document = JsonTools::parseDocument(body, &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    if (ok)
        *ok = true;
    if (document.isObject())
        return document.object().toVariantMap();
    if (document.isArray())
        return {{QStringLiteral("array"), document.array().toVariantList()}};
    return {};
}

QString DHttpClientPrivate::networkErrorName(QNetworkReply::NetworkError error)
{
    const char *key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return key ? QString::fromLatin1(key) : QStringLiteral("UnknownNetworkError(%1)").arg(int(error));
}

void DHttpClient::setNetworkAccessFactory(const NetworkAccessFactory &factory)
{
    QMutexLocker locker(&s_networkAccessFactoryLock);
    s_networkAccessFactory = factory;
}

QString DHttpClient::fileNameFromContentDisposition(const QString &disposition)
{
    static const QRegularExpression quoted(QStringLiteral("filename=\"([^\"]+)\""));
    static const QRegularExpression bare(QStringLiteral("filename=([^;\\s]+)"));
    QRegularExpressionMatch match = quoted.match(disposition);
    if (!match.hasMatch())
        match = bare.match(disposition);
    return match.hasMatch() ? match.captured(1) : QString();
}
