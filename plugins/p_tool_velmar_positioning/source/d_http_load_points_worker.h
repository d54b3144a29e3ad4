#pragma once

#include <plugins_management/workers/d_abstract_worker.h>

#include <utilities/kernel/station_timings.h>

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>

class DHttpClient;

namespace PositioningTool {

/*!
 * The local worker that sends a point list to the positioning controller's
 * web server ("httpLoadPoints" {"url", "pointsList"}): pages of at most 100
 * lines, each joined by ";" and ended by one more ";", posted as
 * "text/plain" one after the other, the next once the one before was
 * accepted (status 200). A page that fails is posted again 100 ms later, up
 * to 10 times; an accepted page starts the next one with a fresh count. It
 * has no link of its own to watch: once running it counts as connected.
 *
 * The order is answered once when the upload ends:
 * - every page accepted: "doneOk" true, "currentPage" (the pages sent),
 *   "totalPages", "pointsSent" (the lines), "orderFinished";
 * - a page refused 11 times: "doneOk" false, "error", "failedPage" (from
 *   1), "orderFinished";
 * - stopped: "doneOk" false, "orderFinished"; the stop is honoured before
 *   the next post, the one on the wire runs to its end;
 * - replaced by a newer upload, which starts from scratch: "doneOk" false,
 *   "error", "orderFinished";
 * - no "url", or no line: refused at once with "doneOk" false and "error".
 *
 * An upload outlasts its instruction's reply time-out (30 s per post and
 * the retries): meanwhile the order hears the progress ("currentPage",
 * "totalPages", "pointsSent" so far) when it starts, after each accepted
 * page and at 0.8 of that time-out, which keeps it waiting. The order is
 * run as a subscription ("subscription" true in its input), so that the
 * worker base waits for these late answers; the worker ends it itself once
 * the upload is answered.
 */
class DHttpLoadPointsWorker : public DAbstractWorker
{
    Q_OBJECT

public:
    //! The most lines a page holds.
    static constexpr int c_linesPerPage = 100;
    //! How often a failed page is posted again.
    static constexpr int c_retries = 10;
    //! The pause before a failed page is posted again.
    static constexpr int c_retryPauseMs = 100;
    //! The time each post is given, the HTTP client's own; see RequestTimeoutTiming.
    static constexpr int c_requestTimeoutMs = 30000;
    //! The time every later post is given, a station timing; tests cannot wait for a silent server 11 × 30 s.
    static constexpr StationTiming RequestTimeoutTiming { "positioning.loadPoints.request", c_requestTimeoutMs };

    explicit DHttpLoadPointsWorker(const QString &name);
    ~DHttpLoadPointsWorker() override;

    bool isConnected() override;
    //! Tells the local destination that the worker runs and takes orders; on the worker's thread.
    void reportRunning();

    //! The time every later post is given, in ms (RequestTimeoutTiming; a value of 0 or less gives c_requestTimeoutMs).
    static int requestTimeout();

public slots:
    //! A stop of the upload under way is honoured before its next post; other orders go to the base.
    void sltStopOrder(qulonglong orderId) override;

protected:
    //! How a post ends: as DHttpClient reports it to a callback (ok for status 200 only).
    using PostAnswer = std::function<void(bool ok, int statusCode, const QVariantMap &answer)>;
    /*!
     * Posts \a body, one page, to the upload's URL as "text/plain" through
     * the worker's client; \a answered hears once how the post ended. A
     * fuzz target or a test answers the pages in the process instead.
     */
    virtual void postPage(const QByteArray &body, const PostAnswer &answered);

private:
    bool cbHttpLoadPoints(qulonglong orderId, const QVariantMap &in, QVariantMap &out);

    //! Posts the current page, or answers the order when every page is accepted or the upload is stopped.
    void sendNextPage();
    void post();
    void postAnswered(quint64 upload, bool ok, int statusCode, const QVariantMap &answer);
    void retry(const QString &error);
    //! The progress so far, as the order hears it while the upload runs.
    QVariantMap progress() const;
    void sendProgress();
    //! Gives the order its last answer and ends the upload; the order itself ends once the answer is out.
    void finish(const QVariantMap &answer);
    //! Ends the order whose last answer just went out.
    void endAnsweredOrder(qulonglong orderId);

    QPointer<DHttpClient> m_client;
    QTimer m_retryTimer;
    QTimer m_progressTimer;

    QUrl m_url;
    QStringList m_lines;
    int m_page = 0;
    int m_pages = 0;
    int m_retryCount = 0;
    int m_lastFailedPage = -1;
    //! The order of the upload under way, 0 when none.
    qulonglong m_orderId = 0;
    //! Counts the uploads: the answer of a post made for an earlier one is dropped.
    quint64 m_upload = 0;
    bool m_stopRequested = false;
    //! Orders whose last answer is on its way; each ends once it is out.
    QSet<qulonglong> m_answeredOrders;
};

} // namespace PositioningTool
