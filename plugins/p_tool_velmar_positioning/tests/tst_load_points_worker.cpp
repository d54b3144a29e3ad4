/*
 * Sends upload orders and compares the two ends of each: the requests the scripted server got and
 * the answers the order gave. init() builds server, worker, thread and destination anew for each
 * test, and cleanup() takes them down in a fixed order. start() sends an order and gathers its
 * answers in a shared Upload, and ended() waits for both the closing answer and the finish signal.
 * The signal handlers run in the thread of m_owner, which is the test's own, so an Upload needs no
 * lock.
 */
#include "d_http_load_points_worker.h"

#include <plugins_management/workers/d_local_destination.h>
#include <test_support/log_capture.h>
#include <test_support/scripted_http_server.h>
#include <test_support/wait_helpers.h>

#include <QThread>
#include <QtTest>

#include <memory>

using PositioningTool::DHttpLoadPointsWorker;
using StationTest::LogCapture;
using StationTest::ScriptedHttpServer;

namespace {

//! One "httpLoadPoints" order as the tool's command sees it through the local destination.
struct Upload
{
    // Stays 0 until startOrder() has returned; the handlers in start() compare against it.
    qulonglong id = 0;
    QList<QVariantMap> answers;
    bool finished = false;
    //! Whether the order ended only once its last answer was in, as the command needs it.
    bool endedAfterAnswer = false;

    //! The answer that ends the upload, once it came; empty before.
    QVariantMap last() const
    {
        // The key "orderFinished" marks the end, not "doneOk": progress answers hold page and
        // point counts without it, and a failed upload ends with it just as a good one does.
        for (const QVariantMap &answer : answers) {
            if (answer.contains(QStringLiteral("orderFinished")))
                return answer;
        }
        return {};
    }
    // An empty map can stand for "not yet", because a closing answer holds at least its
    // "orderFinished" key.
    bool answered() const { return !last().isEmpty(); }
};

// The id is the first field of a line, so a test can tell a page by how its body begins: lines(2,
// 50) gives "50,1,2,..." and "51,1,2,...".
QStringList lines(int count, int firstId = 1)
{
    QStringList points;
    for (int i = 0; i < count; ++i)
        points.append(QStringLiteral("%1,1,2,3,4,400,400,400,400").arg(firstId + i));
    return points;
}

} // namespace

/*
 * The upload worker on a thread of its own behind a local destination, as
 * the tool runs it, posting to a scripted HTTP server on 127.0.0.1: its
 * pages, its retries, what it answers, its progress while a slow server
 * takes its time, and its stop.
 */
class TestLoadPointsWorker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void postsPagesOfAHundredLines_data();
    void postsPagesOfAHundredLines();
    void aPageRefusedElevenTimesEndsTheUpload_data();
    void aPageRefusedElevenTimesEndsTheUpload();
    void anAcceptedPageGivesTheNextOneFreshRetries();
    void aSilentServerFailsEachPostAtTheRequestTimeOut();
    void aSlowUploadIsKeptAliveToTheEnd();
    void aStopEndsTheUploadBeforeTheNextPage();
    void aNewerUploadReplacesTheOneUnderWay();
    void ordersWithoutAddressOrLinesAreRefused_data();
    void ordersWithoutAddressOrLinesAreRefused();

private:
    std::shared_ptr<Upload> start(const QVariantMap &input, int timeout = 4000);
    // The usual order, aimed at the scripted server. The time-out goes in twice, as "replyTimeout"
    // in the input and as the argument for startOrder().
    std::shared_ptr<Upload> start(const QStringList &points, int timeout = 4000)
    {
        return start({ { "url", m_server->url("/loadPoints").toString() }, { "pointsList", points }, { "subscription", true },
                         { "replyTimeout", timeout } },
            timeout);
    }
    // The answer and the finish signal are two separate events, so both are awaited before their
    // order is judged. A wait that runs out gives false as well.
    static bool ended(const std::shared_ptr<Upload> &upload)
    {
        return StationTest::waitUntil([&] { return upload->answered() && upload->finished; }) && upload->endedAfterAnswer;
    }

    std::unique_ptr<ScriptedHttpServer> m_server;
    // Parent of the thread and context of the handlers connected in start(): resetting it deletes
    // the one and disconnects the others.
    std::unique_ptr<QObject> m_owner;
    // Not owned here: the worker is deleted when its thread finishes, so this pointer is stale
    // from cleanup() until the next init().
    DHttpLoadPointsWorker *m_worker = nullptr;
    QThread *m_thread = nullptr;
    DLocalDestination *m_destination = nullptr;
};

void TestLoadPointsWorker::init()
{
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->isListening());
    m_owner = std::make_unique<QObject>();
    // Made without a parent, since moveToThread() refuses an object that has one. Its deletion
    // therefore hangs on the thread's finished signal, connected below.
    m_worker = new DHttpLoadPointsWorker(QStringLiteral("Arm_HttpLoadPointsWorker"));
    m_destination = DLocalDestination::create(m_worker, m_owner.get());
    m_thread = new QThread(m_owner.get());
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

void TestLoadPointsWorker::cleanup()
{
    // The thread has to be stopped and waited for before m_owner goes, because destroying a
    // QThread that still runs aborts the program. The server goes last, so it outlives the worker
    // that posts to it.
    m_thread->quit();
    m_thread->wait();
    m_owner.reset();
    m_server.reset();
}

std::shared_ptr<Upload> TestLoadPointsWorker::start(const QVariantMap &input, int timeout)
{
    auto upload = std::make_shared<Upload>();
    // The handlers stay connected until m_owner is reset, which may be after the test has dropped
    // its Upload. A weak pointer lets them find it gone and do nothing.
    std::weak_ptr<Upload> weak = upload;
    connect(m_destination, &DLocalDestination::sigReceiveAnOrderReply, m_owner.get(),
        [weak](qulonglong id, const QVariantMap &answer) {
            // Every start() adds its own pair of handlers to the one destination, so with two
            // uploads in a test each handler sees the answers of both and has to pick its own by
            // id.
            if (const auto upload = weak.lock(); upload && upload->id == id)
                upload->answers.append(answer);
        });
    connect(m_destination, &DLocalDestination::sigOrderFinished, m_owner.get(), [weak](qulonglong id, bool) {
        if (const auto upload = weak.lock(); upload && upload->id == id) {
            upload->finished = true;
            // Taken at the moment of the finish signal: an answer that comes in later cannot turn
            // it true any more.
            upload->endedAfterAnswer = upload->answered();
        }
    });
    // The id is set only when this call returns. An answer handled during the call would be
    // compared with 0 and dropped, so the handlers depend on answers being delivered afterwards.
    upload->id = m_destination->startOrder(QStringLiteral("httpLoadPoints"), input, timeout);
    return upload;
}

void TestLoadPointsWorker::postsPagesOfAHundredLines_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("one line") << 1 << QList<int> { 1 };
    QTest::newRow("exactly 100") << 100 << QList<int> { 100 };
    QTest::newRow("101") << 101 << QList<int> { 100, 1 };
    QTest::newRow("250") << 250 << QList<int> { 100, 100, 50 };
}

void TestLoadPointsWorker::postsPagesOfAHundredLines()
{
    QFETCH(int, count);
    QFETCH(QList<int>, pages);
    // What each post is given unless a test says otherwise: the HTTP client's own time.
    QCOMPARE(DHttpLoadPointsWorker::requestTimeout(), 30000);
    const QStringList points = lines(count);
    const auto upload = start(points);
    QVERIFY(ended(upload));
    // The whole map is compared, so an extra or missing key fails too. At a good end "currentPage"
    // has reached the number of pages: 3 of 3 for 250 lines.
    QCOMPARE(upload->last(),
        (QVariantMap { { "doneOk", true }, { "currentPage", pages.size() }, { "totalPages", pages.size() },
            { "pointsSent", count }, { "orderFinished", upload->id } }));
    const QList<ScriptedHttpServer::Request> requests = m_server->requests();
    QCOMPARE(requests.size(), pages.size());
    int from = 0;
    for (int page = 0; page < pages.size(); ++page) {
        const ScriptedHttpServer::Request &request = requests.at(page);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/loadPoints"));
        QCOMPARE(request.contentType(), QByteArray("text/plain"));
        // Each line followed by ";", the last one too.
        QCOMPARE(request.body, (points.mid(from, pages.at(page)).join(';') + ';').toUtf8());
        // For 250 lines the pages start at 0, 100 and 200, which also proves that no line is lost
        // or sent twice between pages.
        from += pages.at(page);
    }
    // Its progress came before its end, never as an end of its own.
    QVERIFY(upload->answers.size() > 1);
    // The first progress goes out before any page has been accepted, hence page 0 and no points.
    QCOMPARE(upload->answers.first(), (QVariantMap { { "currentPage", 0 }, { "totalPages", pages.size() }, { "pointsSent", 0 } }));
}

void TestLoadPointsWorker::aPageRefusedElevenTimesEndsTheUpload_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    // The client reports a status of 400 and above as a network error of its own.
    QTest::newRow("500") << 500 << QString();
    // A 204 is no network error to the client, so the worker has to refuse it by itself and its
    // text is known exactly. In the row above, the empty text means that any error text will do.
    QTest::newRow("204, not 200") << 204 << QStringLiteral("HTTP error: status code 204");
}

void TestLoadPointsWorker::aPageRefusedElevenTimesEndsTheUpload()
{
    QFETCH(int, status);
    QFETCH(QString, error);
    LogCapture log;
    m_server->answerEvery(ScriptedHttpServer::status(status));
    const auto upload = start(lines(150));
    QVERIFY(ended(upload));
    // One first try and 10 retries. The 150 lines would fill two pages; equal bodies in all 11
    // requests show that the second page was never tried.
    QCOMPARE(m_server->requests().size(), 11);
    for (const ScriptedHttpServer::Request &request : m_server->requests())
        QCOMPARE(request.body, m_server->requests().first().body);
    const QVariantMap last = upload->last();
    QCOMPARE(last.value("doneOk"), QVariant(false));
    QCOMPARE(last.value("failedPage"), QVariant(1));
    QCOMPARE(last.value("orderFinished"), QVariant(upload->id));
    QVERIFY(!last.value("error").toString().isEmpty());
    if (!error.isEmpty())
        QCOMPARE(last.value("error").toString(), error);
    // Each failed try logs its own error line, while giving up is logged once.
    QCOMPARE(log.count("[HTTPWORKER] HTTP POST failed after 10 retries for page 1"), 1);
    QCOMPARE(log.count("[HTTPWORKER] HTTP POST error for page 1"), 11);
    QVERIFY(m_server->nothingMoreWithin(300));
}

void TestLoadPointsWorker::anAcceptedPageGivesTheNextOneFreshRetries()
{
    // Two failures and a success for the first page, then ten failures and a success for the
    // second. If the retry count were not reset in between, it would reach 12, over the limit of
    // 10, and the upload would fail.
    QList<ScriptedHttpServer::Step> script { ScriptedHttpServer::status(500), ScriptedHttpServer::status(500),
        ScriptedHttpServer::status(200) };
    for (int i = 0; i < 10; ++i)
        script.append(ScriptedHttpServer::status(500));
    script.append(ScriptedHttpServer::status(200));
    m_server->setScript(script);
    const auto upload = start(lines(120));
    QVERIFY(ended(upload));
    QCOMPARE(upload->last().value("doneOk"), QVariant(true));
    QCOMPARE(upload->last().value("pointsSent"), QVariant(120));
    // Three tries for the first page, eleven for the second.
    const QList<ScriptedHttpServer::Request> requests = m_server->requests();
    QCOMPARE(requests.size(), 14);
    QVERIFY(requests.at(2).body.startsWith("1,"));
    QVERIFY(requests.at(3).body.startsWith("101,"));
    QCOMPARE(requests.at(13).body, requests.at(3).body);
}

void TestLoadPointsWorker::aSilentServerFailsEachPostAtTheRequestTimeOut()
{
    // Eleven tries at 150 ms take about 1.7 s; at the usual 30 s they would take 330 s. Silence
    // counts as a failed try like a refusal and uses up the same retries.
    const StationTimings::Override shortRequests { { DHttpLoadPointsWorker::RequestTimeoutTiming, 150 } };
    m_server->answerEvery(ScriptedHttpServer::silence());
    const auto upload = start(lines(3));
    QVERIFY(ended(upload));
    QCOMPARE(m_server->requests().size(), 11);
    QCOMPARE(upload->last().value("doneOk"), QVariant(false));
    QCOMPARE(upload->last().value("error"), QVariant("Request timeout"));
    QCOMPARE(upload->last().value("failedPage"), QVariant(1));
}

void TestLoadPointsWorker::aSlowUploadIsKeptAliveToTheEnd()
{
    // Each page takes 3 s, the whole upload longer than the order's reply time-out.
    m_server->answerEvery(ScriptedHttpServer::status(200, 3000));
    const auto upload = start(lines(150), 1000);
    // Two pages of 3 s need at least 6 s, so this wait has a limit of its own instead of going
    // through ended().
    QVERIFY(StationTest::waitUntil([&] { return upload->answered(); }, 30000));
    QCOMPARE(upload->last().value("doneOk"), QVariant(true));
    QCOMPARE(upload->last().value("currentPage"), QVariant(2));
    QVERIFY(StationTest::waitUntil([&] { return upload->finished; }));
    // Progress kept the order waiting: the first page was still on the wire when it came again.
    int whileFirstPage = 0;
    // Counts the answers equal to the very first progress. One is sent at the start in any case,
    // so at least two are needed to show that it was repeated during the 3 s of the first page.
    for (const QVariantMap &answer : upload->answers)
        whileFirstPage += answer == QVariantMap { { "currentPage", 0 }, { "totalPages", 2 }, { "pointsSent", 0 } };
    QVERIFY2(whileFirstPage >= 2, qPrintable(QString::number(whileFirstPage)));
    QVERIFY(upload->answers.contains(QVariantMap { { "currentPage", 1 }, { "totalPages", 2 }, { "pointsSent", 100 } }));
}

void TestLoadPointsWorker::aStopEndsTheUploadBeforeTheNextPage()
{
    // Each page takes 2 s: the stop comes while the first one is on the wire.
    m_server->answerEvery(ScriptedHttpServer::status(200, 2000));
    const auto upload = start(lines(250));
    // Without this wait the stop could overtake the first post, and the counts below would be 0
    // instead of 1.
    QVERIFY(m_server->waitForRequests(1));
    m_destination->stopOrder(upload->id);
    QVERIFY(ended(upload));
    // A stopped upload ends with "doneOk" false but has no "error" and no "failedPage", which sets
    // it apart from one that failed.
    QCOMPARE(upload->last(), (QVariantMap { { "doneOk", false }, { "orderFinished", upload->id } }));
    // The page on the wire ran to its end; no other followed.
    QCOMPARE(m_server->answers(), 1);
    QVERIFY(m_server->nothingMoreWithin(500));
    QCOMPARE(m_server->requests().size(), 1);
}

void TestLoadPointsWorker::aNewerUploadReplacesTheOneUnderWay()
{
    // The silence holds the first upload on the wire, far below the 30 s request time-out, so it
    // can end here only by being replaced. The 200 is left for the second upload.
    m_server->setScript({ ScriptedHttpServer::silence(), ScriptedHttpServer::status(200) });
    const auto first = start(lines(3));
    QVERIFY(m_server->waitForRequests(1));
    const auto second = start(lines(2, 50));
    QVERIFY(ended(first));
    QCOMPARE(first->last().value("doneOk"), QVariant(false));
    QCOMPARE(first->last().value("error"), QVariant("Replaced by a newer upload"));
    QVERIFY(ended(second));
    QCOMPARE(second->last().value("doneOk"), QVariant(true));
    // One post from each upload: the replaced one must not retry its page, or it would take the
    // answer meant for the newer one.
    QCOMPARE(m_server->requests().size(), 2);
    QCOMPARE(m_server->requests().last().body, QByteArray("50,1,2,3,4,400,400,400,400;51,1,2,3,4,400,400,400,400;"));
}

void TestLoadPointsWorker::ordersWithoutAddressOrLinesAreRefused_data()
{
    QTest::addColumn<QVariantMap>("input");
    QTest::addColumn<QString>("error");
    const QStringList points { "1,0,0,0,0,1,1,1,1" };
    QTest::newRow("no url") << QVariantMap { { "pointsList", points }, { "subscription", true } }
                            << QStringLiteral("Missing 'url' parameter");
    QTest::newRow("empty url") << QVariantMap { { "url", "" }, { "pointsList", points }, { "subscription", true } }
                               << QStringLiteral("Missing 'url' parameter");
    // The address is given here, so the missing list is the one thing to refuse. A missing list
    // and an empty one get the same text, as do a missing and an empty address above.
    QTest::newRow("no lines") << QVariantMap { { "url", "http://127.0.0.1:1/loadPoints" }, { "subscription", true } }
                              << QStringLiteral("Missing or empty 'pointsList' parameter");
    QTest::newRow("empty list") << QVariantMap { { "url", "http://127.0.0.1:1/loadPoints" }, { "pointsList", QStringList() },
                                   { "subscription", true } }
                                << QStringLiteral("Missing or empty 'pointsList' parameter");
}

void TestLoadPointsWorker::ordersWithoutAddressOrLinesAreRefused()
{
    QFETCH(QVariantMap, input);
    QFETCH(QString, error);
    LogCapture log;
    const auto upload = start(input);
    QVERIFY(ended(upload));
    // A refused order gives no progress first; its single answer is also the one that ends it.
    QCOMPARE(upload->answers.size(), 1);
    QCOMPARE(upload->last(), (QVariantMap { { "doneOk", false }, { "error", error }, { "orderFinished", upload->id } }));
    QCOMPARE(log.count(QStringLiteral("[HTTPWORKER] ERROR: %1").arg(error)), 1);
    QVERIFY(m_server->requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestLoadPointsWorker)
#include "tst_load_points_worker.moc"
