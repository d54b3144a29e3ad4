#pragma once

#include <comm/d_http_client.h>

#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>

#include <functional>

class QHostAddress;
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
    //! The host-name lookup in flight: its answer counts only while this is its number.
    quint64 lookupInFlight = 0;
    quint64 lastLookup = 0;

private slots:
    void onReplyFinished();
    void onReplyError(QNetworkReply::NetworkError error);
    void onSslErrors(const QList<QSslError> &errors);
    void onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void onUploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void onTimeout();

private:
    enum class Progress { None, Download, Upload };
    //! Hands a request to the network access manager.
    using Sender = std::function<QNetworkReply *(const QNetworkRequest &)>;

    /*!
     * Sends \a request through \a sender. A host name is looked up first on a
     * thread that the program never waits for (see host_name_lookup_p.h):
     * the manager's own lookup would hold the program's exit while a name
     * server does not answer. The request then goes to the first address,
     * with the name in its Host header and as the name the server's
     * certificate must carry. The lookup counts against the deadline.
     */
    void send(const QNetworkRequest &request, const Sender &sender, Progress progress, const char *failure);
    //! Sends \a request to \a address in place of its host name.
    void sendTo(const QHostAddress &address, QNetworkRequest request, const Sender &sender, Progress progress,
                const char *failure);
    //! Forgets the lookup in flight; its answer then goes unheard.
    void dropLookup();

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
