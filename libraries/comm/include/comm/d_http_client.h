#pragma once

#include <comm/commlib_global.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class DHttpClientPrivate;
class QNetworkAccessManager;

/*!
 * Receives the outcome of one request: \a ok is true for status 200 only,
 * \a statusCode is the HTTP status (0 when the request failed before a
 * status could be read: network and TLS errors, status 400 and above, the
 * time-out, a request that could not be sent) and \a reply is the decoded
 * map, or {"error": <text>} on failure. An empty callback is never called.
 */
using HttpReplyCallback = std::function<void(bool ok, int statusCode, const QVariantMap &reply)>;

/*!
 * The station's HTTP and HTTPS client: GET, POST, PUT and DELETE requests
 * and binary uploads, one request at a time, each bounded by a deadline
 * (30000 ms unless setTimeout() says otherwise) counted from sending.
 *
 * Every request ends in exactly one report, either requestFinished() or
 * errorOccurred():
 *
 * | How the request ends | Report | Callback (ok, status, map) |
 * |---|---|---|
 * | status 200, decoded | requestFinished(200, map) | (true, 200, map) |
 * | another status below 400 | requestFinished(status, map) | (false, status, map) |
 * | status 400 and above, network error | errorOccurred("<Qt text> (<error name>)") | (false, 0, {"error": text}) |
 * | TLS errors not tolerated | errorOccurred("SSL errors:\n<one line per error>") | (false, 0, {"error": text}) |
 * | deadline passed | errorOccurred("Request timeout") | (false, 0, {"error": text}) |
 * | abort(), or a new request sent while one is in flight | errorOccurred("<Qt text> (OperationCanceledError)") | (false, 0, {"error": text}) |
 * | refused before sending | errorOccurred("Invalid URL", "Empty data", "Invalid header: <name>", …) during the call | the same, before the call returns |
 *
 * The body of status 400 and above is not read. A successful reply is
 * decoded by its Content-Type:
 * - a type containing "octet-stream", "application/zip", "application/pdf"
 *   or "application/x-sqlite3" (compared in lower case) gives the file map
 *   below without looking at the body;
 * - any other body that is a JSON object gives that object's map, a JSON
 *   array gives {"array": list}, another JSON value an empty map;
 * - any other body gives the file map: "raw" and "file" (the body, the same
 *   bytes), "contentType" (as received, empty when absent), "headers" (every
 *   reply header, name → value; of a repeated name the later wins), and,
 *   when the reply has a Content-Disposition, "contentDisposition" and, if
 *   it names one, "fileName".
 *
 * \warning "fileName" is the remote server's text, taken from
 * Content-Disposition unchanged: it may hold "../" or a full path. Whoever
 * stores "file" under that name must keep only its last path component
 * (QFileInfo::fileName()) and refuse what remains empty, "." or "..".
 *
 * Start the next request from the report of the previous one (a callback
 * may do so; that request runs to its own report). A request operation
 * called while another request is in flight cancels the earlier one, which
 * reports its cancellation first, so every callback hears of its own
 * request; use one client per parallel request. Signals of a reply that
 * has been reported, cancelled or timed out never reach the client again,
 * so a late answer cannot be taken for the next request's.
 *
 * TLS: a configuration given with setSslConfiguration() applies to every
 * later request; without one Qt's default configuration applies. Any TLS
 * error fails the request, except, with setIgnoreTrustErrors(true), a list
 * made only of HostNameMismatch and SelfSignedCertificateInChain, and, with
 * setIgnoreHostNameMismatch(true), a HostNameMismatch alone.
 *
 * A host name is looked up on a thread that the program never waits for, so
 * that a name server that does not answer cannot hold the program's exit;
 * the request then goes to the name's first address, the name still in its
 * Host header and the one the server's certificate must carry. A name that
 * does not resolve reports errorOccurred("Host <name> not found
 * (HostNotFoundError)"); the lookup counts against the deadline.
 *
 * The client lives on the thread that created it; its signals and callbacks
 * run there, from its event loop. No proxy is ever used. Destroying the
 * client drops the request in flight without a report.
 *
 * \code
 * DHttpClient client;
 * client.setTimeout(5000);
 * client.getWithCallback(DHttpClient::buildApiUrl(host, 8080, "getStatus", true), {},
 *                        [](bool ok, int status, const QVariantMap &reply) {
 *                            if (!ok)
 *                                qWarning() << status << reply.value("error").toString();
 *                        });
 * \endcode
 */
class COMMLIB_EXPORT DHttpClient : public QObject
{
    Q_OBJECT

public:
    explicit DHttpClient(QObject *parent = nullptr);
    ~DHttpClient() override;

    /*!
     * The TLS configuration of every request sent from now on. A null
     * configuration is refused and leaves the previous one in place.
     */
    void setSslConfiguration(const QSslConfiguration &configuration);

    /*!
     * Whether a handshake whose only errors are HostNameMismatch and
     * SelfSignedCertificateInChain goes on. The second waives the check of
     * the chain's root, so set this only where the user chose to trust
     * self-made roots; every other TLS error still fails the request.
     */
    void setIgnoreTrustErrors(bool ignore);

    /*!
     * Whether a handshake whose only errors are HostNameMismatch goes on:
     * for peers reached by an address their certificate does not name. The
     * chain must still verify against the configuration's CA list; any
     * other error, alone or beside the mismatch, fails the request. Off by
     * default.
     */
    void setIgnoreHostNameMismatch(bool ignore);

    //! The deadline of the requests sent from now on, in ms; 0 or less is refused.
    void setTimeout(int milliseconds);
    int timeout() const;

    //! The port and scheme that buildServiceUrl() uses; port 0 means no endpoint.
    void setServiceEndpoint(quint16 port, bool https);

    /*!
     * "<scheme>://<host>:<port>/<path>", scheme "https" or "http". One
     * leading "/" of \a path is dropped, so "loadPoints" and "/loadPoints"
     * give the same URL.
     */
    static QUrl buildApiUrl(const QString &host, quint16 port, const QString &path, bool https);

    /*!
     * The file name that the "Content-Disposition" value \a disposition
     * names: the text between the quotes of filename="…" (spaces and ";"
     * included), else the run after filename= up to the next ";" or white
     * space; empty when it names none. The name is the sender's text,
     * unchecked (see the warning above).
     */
    static QString fileNameFromContentDisposition(const QString &disposition);

    //! A reply's headers, name and value, in the order received.
    using RawHeaders = QList<QPair<QByteArray, QByteArray>>;
    /*!
     * The map that a reply below status 400 is decoded into (see above),
     * from its Content-Type as received (empty when absent), its headers
     * and its body. It reads nothing but its arguments: the client calls
     * it on each such reply, and a fuzz target or a test may call it on
     * the parts of a reply directly.
     */
    static QVariantMap decodeReply(const QString &contentType, const RawHeaders &headers, const QByteArray &body);

    //! Makes the network access manager of a client, owned by \a parent (the client's own state).
    using NetworkAccessFactory = std::function<QNetworkAccessManager *(QObject *parent)>;
    /*!
     * The requests of every client made from then on go through a manager
     * that \a factory makes, in place of a plain QNetworkAccessManager (an
     * empty factory gives that back); for tests and fuzzing that answer the
     * requests in the process, with no server.
     */
    static void setNetworkAccessFactory(const NetworkAccessFactory &factory);

    //! buildApiUrl() on the service endpoint; an empty URL without an endpoint.
    QUrl buildServiceUrl(const QString &host, const QString &path) const;

    /*!
     * Sends a GET. A non-empty \a parameters replaces the URL's query with
     * one item per entry, in key order, each value as text and
     * percent-encoded whole, so "+", "&", "=" and "%" arrive as given.
     */
    void get(const QUrl &url, const QVariantMap &parameters = {});
    //! Sends \a data as a compact JSON object, Content-Type "application/json".
    void post(const QUrl &url, const QVariantMap &data);
    //! As post(), with PUT.
    void put(const QUrl &url, const QVariantMap &data);
    //! Sends a DELETE; \a parameters as for get().
    void deleteResource(const QUrl &url, const QVariantMap &parameters = {});
    /*!
     * POSTs \a data as it is, with \a contentType and then \a headers
     * (name → text, in key order; a "Content-Type" entry replaces
     * \a contentType). Empty data is refused, and so is a header name or
     * value that could end the header line (a line break or a NUL).
     */
    void postBinary(const QUrl &url, const QByteArray &data, const QString &contentType,
                    const QVariantMap &headers = {});

    //! get(), reporting to \a callback once; an empty callback is refused and nothing is sent.
    void getWithCallback(const QUrl &url, const QVariantMap &parameters, const HttpReplyCallback &callback);
    //! post(), reporting to \a callback once; an empty callback is refused and nothing is sent.
    void postWithCallback(const QUrl &url, const QVariantMap &data, const HttpReplyCallback &callback);
    //! postBinary(), reporting to \a callback once; an empty callback is refused and nothing is sent.
    void postBinaryWithCallback(const QUrl &url, const QByteArray &data, const QString &contentType,
                                const HttpReplyCallback &callback, const QVariantMap &headers = {});

    //! Cancels the request in flight, which reports OperationCanceledError; nothing without one.
    void abort();

signals:
    //! A reply below status 400 arrived and was decoded into \a response.
    void requestFinished(int statusCode, const QVariantMap &response);
    //! A request could not be sent or ended in error; \a error says why.
    void errorOccurred(const QString &error);
    //! Transfer progress of the request in flight: download for GET, upload for POST and PUT.
    void progressChanged(qlonglong bytesReceived, qlonglong bytesTotal);

private:
    friend class DHttpClientPrivate;

    // The checks every request operation makes before sending.
    bool admitRequest(const QUrl &url, const char *operation);
    // The checks of the …WithCallback operations; binds the callback when they pass.
    bool admitCallback(const HttpReplyCallback &callback, const char *operation);

    DHttpClientPrivate *d = nullptr;
};
