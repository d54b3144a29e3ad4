#include <comm/d_http_client.h>

#include "d_http_client_p.h"
#include <utilities/logging/d_utilities_log.h>

namespace {

// The name of the refused operation within a log line.
QByteArray logText(const char *before, const char *operation, const char *after)
{
    return QByteArray(before) + operation + after;
}

} // namespace

DHttpClient::DHttpClient(QObject *parent)
    : QObject(parent)
    , d(new DHttpClientPrivate(this))
{
}

DHttpClient::~DHttpClient()
{
    delete d;
    d = nullptr;
}

void DHttpClient::setSslConfiguration(const QSslConfiguration &configuration)
{
    if (!d) {
        D_LOG(critical) << "DHttpClient: null implementation in setSslConfiguration()";
        return;
    }
    if (configuration.isNull()) {
        D_LOG(critical) << "DHttpClient: Cannot set null SSL configuration";
        return;
    }
    d->sslConfiguration = configuration;
    d->hasSslConfiguration = true;
    D_LOG(debug) << "[-- SSL --] :" << "DHttpClient: SSL configuration set successfully";
}

void DHttpClient::setIgnoreTrustErrors(bool ignore)
{
    if (!d) {
        D_LOG(critical) << "DHttpClient: null implementation in setIgnoreTrustErrors()";
        return;
    }
    d->ignoreTrustErrors = ignore;
}

void DHttpClient::setIgnoreHostNameMismatch(bool ignore)
{
    if (!d) {
        D_LOG(critical) << "DHttpClient: null implementation in setIgnoreHostNameMismatch()";
        return;
    }
    d->ignoreHostNameMismatch = ignore;
}

void DHttpClient::setTimeout(int milliseconds)
{
    if (!d) {
        D_LOG(critical) << "DHttpClient: null implementation in setTimeout()";
        return;
    }
    if (milliseconds <= 0) {
        D_LOG(critical) << "DHttpClient: Invalid timeout value:" << milliseconds;
        return;
    }
    d->timeoutMs = milliseconds;
}

int DHttpClient::timeout() const
{
    if (!d) {
        D_LOG(critical) << "DHttpClient: null implementation in timeout()";
        return 0;
    }
    return d->timeoutMs;
}

void DHttpClient::setServiceEndpoint(quint16 port, bool https)
{
    if (!d) {
        D_LOG(critical) << "DHttpClient: null implementation in setServiceEndpoint()";
        return;
    }
    d->servicePort = port;
    d->serviceUsesHttps = https;
}

QUrl DHttpClient::buildApiUrl(const QString &host, quint16 port, const QString &path, bool https)
{
    const QString relative = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    // One substitution: a "%" in the host (an IPv6 zone index) or the path
    // is the caller's text, never a placeholder for the parts after it.
    return QUrl(QStringLiteral("%1://%2:%3/%4")
                    .arg(https ? QStringLiteral("https") : QStringLiteral("http"), host, QString::number(port),
                         relative),
                QUrl::TolerantMode);
}

QUrl DHttpClient::buildServiceUrl(const QString &host, const QString &path) const
{
    if (!d) {
        D_LOG(critical) << "DHttpClient: null implementation in buildServiceUrl()";
        return QUrl();
    }
    if (d->servicePort == 0) {
        D_LOG(critical) << "DHttpClient: buildServiceUrl() called without service endpoint";
        return QUrl();
    }
    return buildApiUrl(host, d->servicePort, path, d->serviceUsesHttps);
}

bool DHttpClient::admitRequest(const QUrl &url, const char *operation)
{
    if (!d) {
        D_LOG(critical) << logText("DHttpClient: null implementation in ", operation, "()").constData();
        emit errorOccurred(QStringLiteral("Internal error: null implementation"));
        return false;
    }
    d->cancelInFlight();
    if (!url.isValid()) {
        D_LOG(critical) << logText("DHttpClient: Invalid URL in ", operation, "()").constData();
        emit errorOccurred(QStringLiteral("Invalid URL"));
        return false;
    }
    return true;
}

bool DHttpClient::admitCallback(const HttpReplyCallback &callback, const char *operation)
{
    if (!d) {
        D_LOG(critical) << logText("DHttpClient: null implementation in ", operation, "()").constData();
        return false;
    }
    if (!callback) {
        D_LOG(critical) << logText("DHttpClient::", operation, ": null callback provided").constData();
        return false;
    }
    // The request in flight reports before the callback is bound, so the
    // callback hears only of its own request.
    d->cancelInFlight();
    d->bindCallback(callback);
    return true;
}

void DHttpClient::get(const QUrl &url, const QVariantMap &parameters)
{
    if (admitRequest(url, "get"))
        d->executeGet(url, parameters);
}

void DHttpClient::post(const QUrl &url, const QVariantMap &data)
{
    if (admitRequest(url, "post"))
        d->executePost(url, data);
}

void DHttpClient::put(const QUrl &url, const QVariantMap &data)
{
    if (admitRequest(url, "put"))
        d->executePut(url, data);
}

void DHttpClient::deleteResource(const QUrl &url, const QVariantMap &parameters)
{
    if (admitRequest(url, "deleteResource"))
        d->executeDelete(url, parameters);
}

void DHttpClient::postBinary(const QUrl &url, const QByteArray &data, const QString &contentType,
                             const QVariantMap &headers)
{
    if (!admitRequest(url, "postBinary"))
        return;
    if (data.isEmpty()) {
        D_LOG(critical) << "DHttpClient: Empty data in postBinary()";
        emit errorOccurred(QStringLiteral("Empty data"));
        return;
    }
    d->executePostBinary(url, data, contentType, headers);
}

void DHttpClient::getWithCallback(const QUrl &url, const QVariantMap &parameters, const HttpReplyCallback &callback)
{
    if (admitCallback(callback, "getWithCallback"))
        get(url, parameters);
}

void DHttpClient::postWithCallback(const QUrl &url, const QVariantMap &data, const HttpReplyCallback &callback)
{
    if (admitCallback(callback, "postWithCallback"))
        post(url, data);
}

void DHttpClient::postBinaryWithCallback(const QUrl &url, const QByteArray &data, const QString &contentType,
                                         const HttpReplyCallback &callback, const QVariantMap &headers)
{
    if (admitCallback(callback, "postBinaryWithCallback"))
        postBinary(url, data, contentType, headers);
}

void DHttpClient::abort()
{
    if (!d) {
        D_LOG(critical) << "DHttpClient: null implementation in abort()";
        return;
    }
    d->cancelInFlight();
}
