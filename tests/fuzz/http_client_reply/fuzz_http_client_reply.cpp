// Replies of HTTP servers as DHttpClient reads them: the status, the
// headers and the body of each reply. Every reply below status 400 is first
// decoded directly (DHttpClient::decodeReply(), no client, no event loop),
// and the map checked against the reply's parts. Then the replies are
// handed to a client by a network access manager of the target's, one for
// the process (DHttpClient::setNetworkAccessFactory()), instead of a
// server, and read on by what asked:
//   0  a plain request with a callback (GET, POST or a binary upload): the
//      decoding by Content-Type into a JSON map, an array or a file map,
//      with Content-Disposition's file name;
//   1  a command the information server forwards to another station
//      (ResultsServer::sltSendCommand()), whose answer goes back to the
//      editor as the command's result;
//   2  the positioning controller's web server taking a point list page by
//      page (DHttpLoadPointsWorker): each page goes on or ends the upload
//      by its reply.
//
// Input: a scene byte (its value % 3 picks the reader, its higher bits the
// request or the command), then one reply per request:
//
//     reply  := status byte, type byte, header count byte,
//               header count × (name chunk, value chunk), body
//     body   := two length bytes (big endian), that many bytes
//
// The status byte picks from a table of statuses, 0 a network failure;
// the type byte a Content-Type (or none, or the next chunk's text).

#include <comm/d_http_client.h>
#include "d_http_load_points_worker.h"
#include <information_server/results_server_worker.h>

#include <fuzz_stream.h>
#include <fuzz_target.h>

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QVector>

#include <memory>

namespace {

struct ScriptedAnswer
{
    int status = 200;
    QByteArray contentType;
    bool hasContentType = true;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

//! The answers still to give, in the order requests come.
QList<ScriptedAnswer> &answers()
{
    static QList<ScriptedAnswer> list;
    return list;
}

/*!
 * One reply as QNetworkAccessManager's HTTP backend gives it: its status
 * and headers set, its body readable, then metaDataChanged(), readyRead(),
 * errorOccurred() for a status of 400 and above or a failure, and
 * finished(), all from the next delivery of posted calls.
 */
class ScriptedReply : public QNetworkReply
{
public:
    ScriptedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                  const ScriptedAnswer &answer, QObject *parent)
        : QNetworkReply(parent)
        , m_body(answer.body)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        if (answer.status > 0) {
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, answer.status);
            setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QByteArrayLiteral("Reason"));
        }
        if (answer.hasContentType)
            setRawHeader("Content-Type", answer.contentType);
        for (const auto &header : answer.headers)
            setRawHeader(header.first, header.second);
        setHeader(QNetworkRequest::ContentLengthHeader, m_body.size());
        open(ReadOnly | Unbuffered);

        QNetworkReply::NetworkError error = NoError;
        if (answer.status == 0)
            error = RemoteHostClosedError;
        else if (answer.status == 404)
            error = ContentNotFoundError;
        else if (answer.status >= 500)
            error = InternalServerError;
        else if (answer.status >= 400)
            error = ProtocolInvalidOperationError;
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                if (m_aborted)
                    return;
                emit metaDataChanged();
                if (error != NoError) {
                    setError(error, QStringLiteral("scripted failure"));
                    emit errorOccurred(error);
                } else {
                    emit downloadProgress(m_body.size(), m_body.size());
                    emit readyRead();
                }
                if (m_aborted)
                    return;
                setFinished(true);
                emit finished();
            },
            Qt::QueuedConnection);
    }

    void abort() override
    {
        if (m_aborted || isFinished())
            return;
        m_aborted = true;
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        emit errorOccurred(OperationCanceledError);
        setFinished(true);
        emit finished();
    }
    qint64 bytesAvailable() const override { return m_body.size() - m_at + QNetworkReply::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin<qint64>(maxSize, m_body.size() - m_at);
        if (count <= 0)
            return m_aborted ? -1 : 0;
        memcpy(data, m_body.constData() + m_at, size_t(count));
        m_at += count;
        return count;
    }

private:
    QByteArray m_body;
    qint64 m_at = 0;
    bool m_aborted = false;
};

//! Answers every request with the next scripted answer, or with a failure once they ran out.
class ScriptedNetworkAccess : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *outgoing) override
    {
        // What is sent is read as the backend reads it, then dropped.
        if (outgoing)
            outgoing->readAll();
        ScriptedAnswer answer;
        answer.status = 0;
        if (!answers().isEmpty())
            answer = answers().takeFirst();
        return new ScriptedReply(operation, request, answer, this);
    }
};

const int c_statuses[] = { 0, 200, 200, 200, 201, 204, 301, 304, 400, 401, 404, 413, 500, 503, 299, 399 };
const char *const c_types[] = { "application/json", "application/json; charset=utf-8", "text/plain",
                                "application/octet-stream", "application/pdf", "application/zip",
                                "APPLICATION/X-SQLITE3", "text/html" };

ScriptedAnswer readAnswer(StationFuzz::InputReader &input)
{
    ScriptedAnswer answer;
    answer.status = c_statuses[input.byte() % (sizeof c_statuses / sizeof *c_statuses)];
    const quint8 type = input.byte();
    const int typeCount = int(sizeof c_types / sizeof *c_types);
    if (type % 10 < typeCount)
        answer.contentType = c_types[type % 10];
    else if (type % 10 == 8)
        answer.hasContentType = false;
    else
        answer.contentType = input.chunk();
    const int headers = input.byte() % 4;
    for (int i = 0; i < headers; ++i) {
        const QByteArray name = input.chunk();
        answer.headers.append({ name.isEmpty() ? QByteArrayLiteral("Content-Disposition") : name, input.chunk() });
    }
    const int length = (input.byte() << 8) | input.byte();
    answer.body = input.take(size_t(length));
    return answer;
}

/*!
 * The reply's headers as QNetworkReply holds them: its Content-Type first,
 * then the others, a later one of a name replacing an earlier.
 */
DHttpClient::RawHeaders replyHeaders(const ScriptedAnswer &answer)
{
    DHttpClient::RawHeaders headers;
    const auto set = [&headers](const QByteArray &name, const QByteArray &value) {
        for (auto &header : headers) {
            if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
                header.second = value;
                return;
            }
        }
        headers.append({ name, value });
    };
    if (answer.hasContentType)
        set(QByteArrayLiteral("Content-Type"), answer.contentType);
    for (const auto &header : answer.headers)
        set(header.first, header.second);
    return headers;
}

/*!
 * The decoding alone, as the client applies it to a reply below status 400:
 * a file map holds the body as it came and the name its Content-Disposition
 * gives; a binary type is never read as JSON.
 */
void decodeDirectly(const ScriptedAnswer &answer)
{
    using StationFuzz::check;
    const QString contentType = answer.hasContentType ? QString::fromLatin1(answer.contentType) : QString();
    const DHttpClient::RawHeaders headers = replyHeaders(answer);
    const QVariantMap decoded = DHttpClient::decodeReply(contentType, headers, answer.body);
    const QString lowerType = contentType.toLower();
    const bool binary = lowerType.contains(QLatin1String("octet-stream"))
        || lowerType.contains(QLatin1String("application/zip")) || lowerType.contains(QLatin1String("application/pdf"))
        || lowerType.contains(QLatin1String("application/x-sqlite3"));
    if (!decoded.contains(QStringLiteral("raw"))) {
        check(!binary, "a binary reply read as JSON");
        check(!answer.body.isEmpty(), "an empty body read as JSON");
        return;
    }
    check(decoded.value(QStringLiteral("raw")).toByteArray() == answer.body
            && decoded.value(QStringLiteral("file")).toByteArray() == answer.body,
        "a file map that does not hold the body");
    check(decoded.value(QStringLiteral("contentType")).toString() == contentType, "a file map of another type");
    check(decoded.value(QStringLiteral("headers")).toMap().size() <= headers.size(), "more headers than the reply's");
    const QString disposition = decoded.value(QStringLiteral("contentDisposition")).toString();
    check(decoded.value(QStringLiteral("fileName")).toString()
            == DHttpClient::fileNameFromContentDisposition(disposition),
        "a file name that its Content-Disposition does not give");
}

//! What the callbacks and reports received, so that every request is seen to end once.
struct Outcomes
{
    int reports = 0;
};

// The client, the information server and the worker are made once and
// serve every input: making them (a network access manager each) costs far
// more than a reply. Each request ends within its input.

void plainRequest(quint8 scene, Outcomes &outcomes)
{
    static DHttpClient &client = *new DHttpClient;
    const QMetaObject::Connection finished = QObject::connect(&client, &DHttpClient::requestFinished,
        [&outcomes](int, const QVariantMap &) { ++outcomes.reports; });
    const QMetaObject::Connection failed = QObject::connect(&client, &DHttpClient::errorOccurred,
        [&outcomes](const QString &) { ++outcomes.reports; });
    const auto disconnect = qScopeGuard([&] {
        QObject::disconnect(finished);
        QObject::disconnect(failed);
    });
    int callbacks = 0;
    const HttpReplyCallback callback = [&callbacks](bool ok, int status, const QVariantMap &reply) {
        ++callbacks;
        // A file answer keeps its name as the server gave it: the reader takes its last part.
        const QString fileName = reply.value(QStringLiteral("fileName")).toString();
        if (ok && status != 200)
            std::abort();
        Q_UNUSED(fileName)
    };
    const QUrl url(QStringLiteral("http://127.0.0.1:8080/getStatus"));
    switch ((scene >> 2) % 3) {
    case 0:
        client.getWithCallback(url, { { "sequenceId", "SEQ1" } }, callback);
        break;
    case 1:
        client.postWithCallback(url, { { "sequenceName", "SEQ1_2_Name_V" } }, callback);
        break;
    default:
        client.postBinaryWithCallback(url, QByteArrayLiteral("PK\x03\x04"), QStringLiteral("application/octet-stream"),
                                      callback, { { "Content-Disposition", "attachment; filename=\"a.seq\"" } });
        break;
    }
    StationFuzz::deliverPostedEvents();
    if (callbacks > 1)
        std::abort();
}

void forwardedCommand(quint8 scene)
{
    static const char *const commands[] = { "getStatus", "getSequencesList", "getSequenceStatus", "uploadSequence",
                                            "deleteSequence", "getSequencefile", "startSequence", "getElements" };
    const QString command = QLatin1String(commands[(scene >> 2) % 8]);
    static ResultsServer &server = *new ResultsServer({}, true, nullptr);
    int results = 0;
    const QMetaObject::Connection returned = QObject::connect(&server, &ResultsServer::sigReturnCommandResult,
        [&results](const QUuid &, const QVariantMap &) { ++results; });
    const auto disconnect = qScopeGuard([&] { QObject::disconnect(returned); });
    server.sltSendCommand(QUuid::createUuid(),
                          { { "command", command },
                            { "targetIp", "127.0.0.1" },
                            { "parameters",
                              QVariantMap { { "sequenceName", "SEQ1_2_Name_V" }, { "file", QByteArray("PK") },
                                            { "fileName", "SEQ1_2_Name_V.seq" } } } });
    StationFuzz::deliverPostedEvents();
    if (results != 1)
        std::abort();
}

void loadPoints(quint8 scene)
{
    auto &bench = StationFuzz::InProcessWorker<PositioningTool::DHttpLoadPointsWorker>::reused(
        QStringLiteral("httpLoadPoints"));
    // The 64 point lists the scene picks from, written once rather than for each input.
    static const QVector<QStringList> lists = [] {
        QVector<QStringList> all(64);
        for (int list = 0; list < all.size(); ++list) {
            const int count = 1 + list * 7;
            for (int i = 0; i < count; ++i)
                all[list].append(QStringLiteral("P%1;%2;%3").arg(i).arg(i * 10).arg(i * 20));
        }
        return all;
    }();
    bench.start(7, QStringLiteral("httpLoadPoints"),
                { { "url", "http://127.0.0.1:80/loadPoints" }, { "pointsList", lists.at(scene >> 2) },
                  { "subscription", true } });
    // Each page answered leads to the next post; the replies run out with a failure.
    for (int page = 0; page < 8 && !answers().isEmpty(); ++page)
        StationFuzz::deliverPostedEvents();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    StationFuzz::keepStateAcrossInputs(argc, argv);
    StationFuzz::quietApplication();
    // One manager serves every client: making one (with Qt's network state
    // machinery under it) costs more than a reply, and a forwarded command
    // makes a client of its own each time.
    static ScriptedNetworkAccess *const shared = new ScriptedNetworkAccess;
    DHttpClient::setNetworkAccessFactory([](QObject *) { return shared; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StationFuzz::InputReader input(data, size);
    const quint8 scene = input.byte();
    answers().clear();
    while (!input.atEnd() && answers().size() < 16)
        answers().append(readAnswer(input));
    for (const ScriptedAnswer &answer : qAsConst(answers())) {
        if (answer.status > 0 && answer.status < 400)
            decodeDirectly(answer);
    }

    Outcomes outcomes;
    switch (scene % 3) {
    case 0:
        plainRequest(scene, outcomes);
        break;
    case 1:
        forwardedCommand(scene);
        break;
    default:
        loadPoints(scene);
        break;
    }
    answers().clear();
    StationFuzz::deliverPostedEvents();
    return 0;
}
