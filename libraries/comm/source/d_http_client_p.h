#pragma once

#include "d_http_client.h"

#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>

class QNetworkAccessManager;
class QNetworkRequest;
class QTimer;

/*!
 * The state of a DHttpClient and the handling of its replies.
 *
 * A reply is "current" from sending until it is reported. Reporting always
 * detaches it first (signals disconnected, timer stopped, pointer cleared,
 * deletion scheduled) and emits afterwards, so that a request started from
 * inside the report is not touched by the clean-up, and nothing the old
 * reply still emits reaches the client.
 */
class DHttpClientPrivate : public QObject
{
    Q_OBJECT

public:
    explicit DHttpClientPrivate(DHttpClient *publicObject);
    ~DHttpClientPrivate() override;

    void executeGet(const QUrl &url, const QVariantMap &parameters);
    void executePost(const QUrl &url, const QVariantMap &data);
    void executePut(const QUrl &url, const QVariantMap &data);
    void executeDelete(const QUrl &url, const QVariantMap &parameters);
    void executePostBinary(const QUrl &url, const QByteArray &data, const QString &contentType,
                           const QVariantMap &headers);
    void applySslConfiguration(QNetworkRequest &request) const;
    void processResponse(QNetworkReply *reply);

    //! Ends the request in flight as cancelled, so that it reports before anything newer.
    void cancelInFlight();
    //! Makes \a callback the receiver of the client's next report, once.
    void bindCallback(const HttpReplyCallback &callback);

    //! The body's JSON object, {"array": list} for an array; \a ok tells whether it was JSON.
    static QVariantMap parseJsonBody(const QByteArray &body, bool *ok = nullptr);

    DHttpClient *q = nullptr;
    QNetworkAccessManager *manager = nullptr;
    QPointer<QNetworkReply> currentReply;
    QSslConfiguration sslConfiguration;
    bool hasSslConfiguration = false;
    bool ignoreTrustErrors = false;
    bool ignoreHostNameMismatch = false;
    int timeoutMs = 30000;
    QTimer *timeoutTimer = nullptr;
    quint16 servicePort = 0;
    bool serviceUsesHttps = false;

private slots:
    void onReplyFinished();
    void onReplyError(QNetworkReply::NetworkError error);
    void onSslErrors(const QList<QSslError> &errors);
    void onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void onUploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void onTimeout();

private:
    enum class Progress { None, Download, Upload };

    //! Whether the public object is there; logs the refusal of \a operation otherwise.
    bool hasPublic(const char *operation) const;
    QNetworkRequest jsonRequest(const QUrl &url) const;
    static QByteArray jsonBody(const QVariantMap &data);
    //! Takes \a reply as the request in flight, or reports \a failure when there is none.
    void startReply(QNetworkReply *reply, Progress progress, const char *failure);
    //! Forgets \a reply as the current one and silences it; the caller reports.
    void detach(QNetworkReply *reply);
    //! Fails the request in flight with \a message, after detaching its reply.
    void fail(QNetworkReply *reply, const QString &message);
    static QString networkErrorName(QNetworkReply::NetworkError error);
};
