#include "d_http_load_points_worker.h"

#include <comm/d_http_client.h>
#include <utilities/logging/d_utilities_log.h>


namespace PositioningTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_error = QStringLiteral("error");
const QString c_orderFinished = QStringLiteral("orderFinished");
// What the caller's instruction allows when it says nothing.
constexpr int c_defaultReplyTimeoutMs = 4000;
// Progress is given often enough for no reply time-out to run out, and never in a busy loop.
constexpr int c_shortestProgressIntervalMs = 100;

} // namespace

DHttpLoadPointsWorker::DHttpLoadPointsWorker(const QString &name)
    : DAbstractWorker(name)
    , m_retryTimer(this)
    , m_progressTimer(this)
{
    // Known by its own name, as the instance's threads and logs show it.
    setObjectName(name);
    declareFunction(QStringLiteral("httpLoadPoints"), DWorkerFunction(this, &DHttpLoadPointsWorker::cbHttpLoadPoints));
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(c_retryPauseMs);
    // A pause that does not hold the thread: a stop is seen before the post it precedes.
    connect(&m_retryTimer, &QTimer::timeout, this, &DHttpLoadPointsWorker::sendNextPage);
    connect(&m_progressTimer, &QTimer::timeout, this, &DHttpLoadPointsWorker::sendProgress);
    // The order ends once its last answer is out: queued, so that the end
    // reaches the local destination after the answer, never before it.
    connect(this, &DAbstractWorker::sigOrderAnswer, this,
        [this](qulonglong orderId, const QVariantMap &results) {
            if (results.contains(c_orderFinished))
                endAnsweredOrder(orderId);
        },
        Qt::QueuedConnection);
}

DHttpLoadPointsWorker::~DHttpLoadPointsWorker() = default;

bool DHttpLoadPointsWorker::isConnected()
{
    return true;
}

void DHttpLoadPointsWorker::reportRunning()
{
    setStatus(CePsConnected);
}

int DHttpLoadPointsWorker::requestTimeout()
{
    const int milliseconds = RequestTimeoutTiming.ms();
    return milliseconds > 0 ? milliseconds : c_requestTimeoutMs;
}

void DHttpLoadPointsWorker::sltStopOrder(qulonglong orderId)
{
    if (orderId == 0 || orderId != m_orderId) {
        DAbstractWorker::sltStopOrder(orderId);
        return;
    }
    m_stopRequested = true;
    // Between two tries nothing is on the wire: the upload ends now.
    if (m_retryTimer.isActive()) {
        m_retryTimer.stop();
        sendNextPage();
    }
}

bool DHttpLoadPointsWorker::cbHttpLoadPoints(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    const auto refuse = [&](const QString &error) {
        D_LOG(critical) << qUtf8Printable(QStringLiteral("[HTTPWORKER] ERROR: %1").arg(error));
        out = { { c_doneOk, false }, { c_error, error }, { c_orderFinished, orderId } };
        m_answeredOrders.insert(orderId);
        return false;
    };
    const QString url = in.value(QStringLiteral("url")).toString();
    const QUrl address(url);
    if (url.isEmpty() || !address.isValid())
        return refuse(QStringLiteral("Missing 'url' parameter"));
    const QStringList lines = in.value(QStringLiteral("pointsList")).toStringList();
    if (lines.isEmpty())
        return refuse(QStringLiteral("Missing or empty 'pointsList' parameter"));

    // One upload at a time: an earlier one still running is told it is over.
    if (m_orderId != 0) {
        D_LOG(critical) << "[HTTPWORKER] ERROR: the upload of orderId =" << m_orderId << "is replaced by a newer one";
        finish({ { c_doneOk, false }, { c_error, QStringLiteral("Replaced by a newer upload") },
            { c_orderFinished, m_orderId } });
    }
    ++m_upload;
    m_orderId = orderId;
    m_url = address;
    m_lines = lines;
    m_page = 0;
    m_pages = (lines.size() + c_linesPerPage - 1) / c_linesPerPage;
    m_retryCount = 0;
    m_lastFailedPage = -1;
    m_stopRequested = false;
    if (!m_client)
        m_client = new DHttpClient(this);
    m_client->setTimeout(requestTimeout());

    bool ok = false;
    int replyTimeout = in.value(QStringLiteral("replyTimeout")).toInt(&ok);
    if (!ok || replyTimeout <= 0)
        replyTimeout = c_defaultReplyTimeoutMs;
    m_progressTimer.start(qMax(c_shortestProgressIntervalMs, int(replyTimeout * 0.8)));

    setAsyncResult(orderId, out);
    // The first answer frees the worker's queue; the upload goes on behind it.
    sendProgress();
    sendNextPage();
    return true;
}

void DHttpLoadPointsWorker::sendNextPage()
{
    if (m_orderId == 0)
        return;
    if (m_stopRequested) {
        D_LOG(critical) << "[HTTPWORKER] upload stopped before page" << m_page + 1 << "of" << m_pages;
        finish({ { c_doneOk, false }, { c_orderFinished, m_orderId } });
        return;
    }
    if (m_page < m_pages) {
        post();
        return;
    }
    finish({ { c_doneOk, true }, { QStringLiteral("currentPage"), m_page }, { QStringLiteral("totalPages"), m_pages },
        { QStringLiteral("pointsSent"), m_lines.size() }, { c_orderFinished, m_orderId } });
}

void DHttpLoadPointsWorker::post()
{
    const QStringList page = m_lines.mid(m_page * c_linesPerPage, c_linesPerPage);
    const QByteArray body = (page.join(QLatin1Char(';')) + QLatin1Char(';')).toUtf8();
    const quint64 upload = m_upload;
    postPage(body, [this, upload](bool ok, int statusCode, const QVariantMap &answer) {
        postAnswered(upload, ok, statusCode, answer);
    });
}

void DHttpLoadPointsWorker::postPage(const QByteArray &body, const PostAnswer &answered)
{
    m_client->postBinaryWithCallback(m_url, body, QStringLiteral("text/plain"), answered);
}

void DHttpLoadPointsWorker::postAnswered(quint64 upload, bool ok, int statusCode, const QVariantMap &answer)
{
    // The answer of a post for an upload that has ended since.
    if (upload != m_upload || m_orderId == 0)
        return;
    if (ok) {
        ++m_page;
        m_retryCount = 0;
        m_lastFailedPage = -1;
        sendProgress();
        sendNextPage();
        return;
    }
    const QString clientError = answer.value(c_error).toString();
    D_LOG(critical) << "[HTTPWORKER] HTTP error: status code" << statusCode << ", error:" << clientError;
    retry(statusCode <= 0 ? clientError : QStringLiteral("HTTP error: status code %1").arg(statusCode));
}

void DHttpLoadPointsWorker::retry(const QString &error)
{
    D_LOG(critical) << "[HTTPWORKER] HTTP POST error for page" << m_page + 1 << ":" << error;
    if (m_lastFailedPage != m_page) {
        m_lastFailedPage = m_page;
        m_retryCount = 1;
    } else {
        ++m_retryCount;
    }
    if (m_retryCount <= c_retries) {
        m_retryTimer.start();
        return;
    }
    D_LOG(critical) << "[HTTPWORKER] HTTP POST failed after" << c_retries << "retries for page" << m_page + 1;
    finish({ { c_doneOk, false }, { c_error, error }, { QStringLiteral("failedPage"), m_page + 1 },
        { c_orderFinished, m_orderId } });
}

QVariantMap DHttpLoadPointsWorker::progress() const
{
    return { { QStringLiteral("currentPage"), m_page }, { QStringLiteral("totalPages"), m_pages },
        { QStringLiteral("pointsSent"), qMin(m_page * c_linesPerPage, int(m_lines.size())) } };
}

void DHttpLoadPointsWorker::sendProgress()
{
    if (m_orderId != 0)
        setAsyncResults(m_orderId, progress());
}

void DHttpLoadPointsWorker::finish(const QVariantMap &answer)
{
    const qulonglong orderId = m_orderId;
    m_orderId = 0;
    m_retryTimer.stop();
    m_progressTimer.stop();
    // A post still on the wire belongs to this upload no more.
    ++m_upload;
    m_answeredOrders.insert(orderId);
    setAsyncResults(orderId, answer);
}

void DHttpLoadPointsWorker::endAnsweredOrder(qulonglong orderId)
{
    // The base keeps a subscription open until it is stopped; this one has nothing more to say.
    if (m_answeredOrders.remove(orderId))
        DAbstractWorker::sltStopOrder(orderId);
}

} // namespace PositioningTool
