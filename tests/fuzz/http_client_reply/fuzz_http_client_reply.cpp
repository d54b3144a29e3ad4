// Replies of HTTP servers as DHttpClient reads them: the status, the
// headers and the body of each reply. Every reply is first turned into what
// the client reports of it (DHttpClient::decodeReply() for a status below
// 400, no client, no event loop), and the map checked against the reply's
// parts. Then the replies are read on by what asked:
//   0  a plain request with a callback (GET, POST or a binary upload),
//      answered by a network access manager of the target's, one for the
//      process (DHttpClient::setNetworkAccessFactory()), instead of a
//      server: the client's own reading of status, headers and body;
//   1  a command the information server forwarded to another station,
//      ended as the client's callback ends it
//      (ResultsServer::onForwardedCommandFinished()): its answer goes back
//      to the editor as the command's result;
//   2  the positioning controller's web server taking a point list page by
//      page (DHttpLoadPointsWorker), each page answered in the process
//      (DHttpLoadPointsWorker::postPage()): each answer goes on or ends the
//      upload.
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

#include <http_api_bench.h>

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

//! What the client reports of one reply to a callback: ok, the status, the map.
struct Outcome
{
    bool ok = false;
    int status = 0;
    QVariantMap reply;
};

/*!
 * What the client makes of \a answer, as its callback hears it: a status of
 * 400 and above or a failure gives an error, any other status the decoded
 * map. The decoding is checked: a file map holds the body as it came and
 * the name its Content-Disposition gives; a binary type is never read as
 * JSON.
 */
Outcome outcomeOf(const ScriptedAnswer &answer)
{
    using StationFuzz::check;
    if (answer.status <= 0 || answer.status >= 400)
        return { false, 0, { { QStringLiteral("error"), QStringLiteral("scripted failure (UnknownNetworkError)") } } };
    const QString contentType = answer.hasContentType ? QString::fromLatin1(answer.contentType) : QString();
    const DHttpClient::RawHeaders headers = replyHeaders(answer);
    Outcome outcome { answer.status == 200, answer.status, DHttpClient::decodeReply(contentType, headers, answer.body) };
    const QVariantMap &decoded = outcome.reply;
    const QString lowerType = contentType.toLower();
    const bool binary = lowerType.contains(QLatin1String("octet-stream"))
        || lowerType.contains(QLatin1String("application/zip")) || lowerType.contains(QLatin1String("application/pdf"))
        || lowerType.contains(QLatin1String("application/x-sqlite3"));
    if (!decoded.contains(QStringLiteral("raw"))) {
        check(!binary, "a binary reply read as JSON");
        check(!answer.body.isEmpty(), "an empty body read as JSON");
        return outcome;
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
    return outcome;
}

// The client, the information server and the worker are made once and
// serve every input: making them (a network access manager each) costs far
// more than a reply. Each request ends within its input.

//! A plain request answered by the first reply: it ends in one report and one call of its callback.
void plainRequest(quint8 scene)
{
    static DHttpClient &client = *new DHttpClient;
    int reports = 0;
    const QMetaObject::Connection finished = QObject::connect(&client, &DHttpClient::requestFinished,
        [&reports](int, const QVariantMap &) { ++reports; });
    const QMetaObject::Connection failed = QObject::connect(&client, &DHttpClient::errorOccurred,
        [&reports](const QString &) { ++reports; });
    const auto disconnect = qScopeGuard([&] {
        QObject::disconnect(finished);
        QObject::disconnect(failed);
    });
    int callbacks = 0;
    const HttpReplyCallback callback = [&callbacks](bool ok, int status, const QVariantMap &) {
        ++callbacks;
        StationFuzz::check(!ok || status == 200, "a request reported ok with a status other than 200");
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
    StationFuzz::check(callbacks == 1 && reports == 1, "a request that did not end in one report and one callback");
}

void forwardedCommand(quint8 scene, const QVector<Outcome> &outcomes)
{
    static const char *const commands[] = { "getStatus", "getSequencesList", "getSequenceStatus", "uploadSequence",
                                            "deleteSequence", "getSequencefile", "startSequence", "getElements" };
    const QString command = QLatin1String(commands[(scene >> 2) % 8]);
    static ResultsServer &server = *new ResultsServer({}, true, nullptr);
    int results = 0;
    const Outcome *ended = nullptr;
    const QMetaObject::Connection returned = QObject::connect(&server, &ResultsServer::sigReturnCommandResult,
        [&](const QUuid &, const QVariantMap &result) {
            ++results;
            StationFuzz::check(result.value(QStringLiteral("status")).toBool() == ended->ok
                    && result.value(QStringLiteral("commandName")).toString() == command,
                "a forwarded command's result that does not say how it ended");
        });
    const auto disconnect = qScopeGuard([&] { QObject::disconnect(returned); });
    // Each reply ends one command, as the client of each command ends it.
    for (const Outcome &outcome : outcomes) {
        ended = &outcome;
        ResultsServerTestAccess::finishForwardedCommand(server, QUuid(), command, outcome.ok, outcome.status,
                                                       outcome.reply);
    }
    StationFuzz::check(results == outcomes.size(), "a forwarded command ended without a result, or twice");
}

/*!
 * The upload worker with its pages answered in the process: a post waits
 * until the target gives it its outcome.
 */
class AnsweredUpload : public PositioningTool::DHttpLoadPointsWorker
{
public:
    using DHttpLoadPointsWorker::DHttpLoadPointsWorker;

    //! Answers the post waiting, if one does; false when none waits.
    bool answer(const Outcome &outcome)
    {
        if (!m_waiting)
            return false;
        const PostAnswer answered = std::move(m_waiting);
        m_waiting = nullptr;
        answered(outcome.ok, outcome.status, outcome.reply);
        return true;
    }
    void forgetWaiting() { m_waiting = nullptr; }

protected:
    void postPage(const QByteArray &body, const PostAnswer &answered) override
    {
        StationFuzz::check(body.endsWith(';'), "a page not ended by \";\"");
        m_waiting = answered;
    }

private:
    PostAnswer m_waiting;
};

void loadPoints(quint8 scene, const QVector<Outcome> &outcomes)
{
    auto &bench = StationFuzz::InProcessWorker<AnsweredUpload>::reused(QStringLiteral("httpLoadPoints"));
    bench.worker().forgetWaiting();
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
    // Each page answered leads to the next post, until the replies run out
    // or the upload ends (every page taken, or a retry after its pause).
    for (const Outcome &outcome : outcomes) {
        if (!bench.worker().answer(outcome))
            break;
    }
    StationFuzz::deliverPostedEvents();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    StationFuzz::keepStateAcrossInputs(argc, argv);
    StationFuzz::quietApplication();
    // One manager serves every client: making one (with Qt's network state
    // machinery under it) costs more than a reply.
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
    QVector<Outcome> outcomes;
    outcomes.reserve(answers().size());
    for (const ScriptedAnswer &answer : qAsConst(answers()))
        outcomes.append(outcomeOf(answer));

    switch (scene % 3) {
    case 0:
        plainRequest(scene);
        break;
    case 1:
        forwardedCommand(scene, outcomes);
        break;
    default:
        loadPoints(scene, outcomes);
        break;
    }
    answers().clear();
    StationFuzz::deliverPostedEvents();
    return 0;
}
