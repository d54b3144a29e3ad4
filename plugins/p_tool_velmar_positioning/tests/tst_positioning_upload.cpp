/*
 * Runs "loadPoints" from the command to the HTTP requests it causes. The test answers three
 * instructions, for the memory mode, the device information and the axes, and the tool then posts
 * the points in pages. The address and port in the device information decide where the pages go.
 * start() plays the controller's side, outcome() waits for the final reply, and stop() or
 * release() closes the order, which cleanup() insists on. init() clears the recorded instructions
 * and requests, so the counts in a test are its own.
 */
#include "positioning_bench.h"

#include <test_support/log_capture.h>
#include <test_support/scripted_http_server.h>

#include <QtTest>

using namespace PositioningTest;
using StationTest::Exchange;
using StationTest::LogCapture;
using StationTest::ScriptedHttpServer;

namespace {

const QVariantMap c_done { { "doneOk", true } };
const QVariantMap c_refused { { "doneOk", false } };
// Compared with the log as the tool spells it, so the wording has to stay in step with the tool's.
const QString c_noAddress = QStringLiteral("[LOAD POINTS] Tessaro's ip adress cannot be found");

// Coordinates and tolerances are texts with commas between the numbers. The id is a QVariant so
// that a row can give it as text as well.
QVariantMap point(const QVariant &pointId, const QString &coord, const QString &tolerances)
{
    return { { "pointId", pointId }, { "coord", coord }, { "tolerances", tolerances } };
}

//! \a count points with ids from 1, each at axes 1, 2, 3, 4 with tolerance 400.
QVariantList points(int count)
{
    QVariantList list;
    // Since ids count up from 1, a page of 100 points can be known by its first line: page index 2
    // begins with id 201.
    for (int id = 1; id <= count; ++id)
        list.append(point(id, "1,2,3,4", "400,400,400,400"));
    return list;
}

} // namespace

/*
 * "loadPoints" above a scripted controller, its upload going through the
 * tool's own worker to a scripted HTTP server on 127.0.0.1: the steps on
 * the controller and their order, the point lines and pages the server
 * receives, what the caller gets, and the failures on either side.
 */
class TestPositioningUpload : public QObject
{
    Q_OBJECT

private:
    //! The controller's device information, pointing at the test's server.
    QVariantMap information() const
    {
        // The port is asked of the running server at each call, so this is of use only once the
        // server listens. An answer without this nested map, or with an empty address, ends the
        // upload.
        return { { "deviceInformation",
            QVariantMap { { "ipAdress", "127.0.0.1" }, { "httpPort", m_server.port() }, { "serialNumber", "S1" } } } };
    }
    //! Starts "loadPoints" with \a parameters and answers the controller's three steps with \a answers.
    QList<Sent> start(const QVariantMap &parameters, const QList<QVariantMap> &answers, QSharedPointer<Exchange> &exchange);
    //! The reply that holds the upload's outcome, once it came.
    static QVariantMap outcome(const QSharedPointer<Exchange> &exchange);
    //! Stops the order of \a exchange, which must then leave nothing open.
    bool stop(const QSharedPointer<Exchange> &exchange);
    //! Stops the order whose last reply, \a last, named it finished, as the step's instruction does then.
    bool release(const QVariantMap &last);

    Bench m_bench;
    ScriptedHttpServer m_server;
    QUuid m_tool;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theUploadFollowsTheControllersSteps_data();
    void theUploadFollowsTheControllersSteps();
    void pointsBecomeLinesOfNineNumbers_data();
    void pointsBecomeLinesOfNineNumbers();
    void withoutUsablePointsNothingIsSent();
    void aControllerThatCannotTakeTheUploadEndsTheRun_data();
    void aControllerThatCannotTakeTheUploadEndsTheRun();
    void aPageRefusedEveryTimeEndsTheRunUndone();
    void aSlowServerStillTakesTheWholeUpload();
    void aStopEndsTheUploadBeforeItsNextPage();
};

// The list of answers may be shorter than three, for a run the tool must break off early. Callers
// compare the size of the returned list with the number of answers to see that the tool went
// exactly that far.
QList<Sent> TestPositioningUpload::start(
    const QVariantMap &parameters, const QList<QVariantMap> &answers, QSharedPointer<Exchange> &exchange)
{
    return m_bench.runStepByStep("loadPoints", parameters, answers, exchange, true);
}

// Waits for an error or for a last reply with "orderFinished", whichever comes first. The result
// of the wait is not looked at: if no reply came, the index is -1 and value() returns an empty map
// instead of reading out of range.
QVariantMap TestPositioningUpload::outcome(const QSharedPointer<Exchange> &exchange)
{
    StationTest::waitUntil([&] {
        return !exchange->errors.isEmpty()
            || (!exchange->replies.isEmpty() && exchange->replies.last().contains(QStringLiteral("orderFinished")));
    });
    return exchange->replies.value(exchange->replies.size() - 1);
}

bool TestPositioningUpload::stop(const QSharedPointer<Exchange> &exchange)
{
    m_bench.stop(*exchange);
    return m_bench.noOpenOrder(m_tool);
}

// "orderFinished" is more than a flag: it holds the order's number, which goes back to the tool as
// the "orderId" to stop.
bool TestPositioningUpload::release(const QVariantMap &last)
{
    m_bench.send("stopLoadPoints", { { "orderId", last.value("orderFinished") } });
    return m_bench.noOpenOrder(m_tool);
}

void TestPositioningUpload::initTestCase()
{
    // Checked first because the port goes into the device information; a server that did not
    // listen would otherwise surface later as failed uploads.
    QVERIFY(m_server.isListening());
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool(armXZ("linear"));
    QVERIFY(!m_tool.isNull());
}

void TestPositioningUpload::init()
{
    // Joining comes before clearing, so that its own traffic does not count as a step of the
    // upload.
    QVERIFY(m_bench.joinBus(m_tool));
    m_bench.clearSent();
    // The server lives for the whole run, so its recorded requests and its script are reset for
    // each data row.
    m_server.clearRequests();
    m_server.setScript({});
}

void TestPositioningUpload::cleanup()
{
    QVERIFY(m_bench.noOpenOrder(m_tool));
}

void TestPositioningUpload::theUploadFollowsTheControllersSteps_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("memoryMode");
    QTest::addColumn<QVariantMap>("memoryAnswer");
    // Without "volatileMode" the memory flag is written as 1; the next row sets it to false and
    // expects 0.
    QTest::newRow("250 points, volatile") << QVariantMap { { "points", points(250) } } << 1 << c_done;
    QTest::newRow("saved in flash") << QVariantMap { { "points", points(250) }, { "volatileMode", false } } << 0 << c_done;
    // The points go in whatever memory the controller kept.
    QTest::newRow("memory mode refused") << QVariantMap { { "points", points(250) } } << 1 << c_refused;
}

void TestPositioningUpload::theUploadFollowsTheControllersSteps()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, memoryMode);
    QFETCH(QVariantMap, memoryAnswer);
    QSharedPointer<Exchange> exchange;
    // The answers stand in the order of the tool's questions: memory mode, device information,
    // axes.
    const QList<Sent> sent = start(parameters, { memoryAnswer, information(), c_done }, exchange);
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.at(0).name, QStringLiteral("setValues"));
    QCOMPARE(sent.at(0).parameters, (QVariantMap { { "channel", "volatileMemoryFlag" }, { "values", memoryMode } }));
    QCOMPARE(sent.at(1).name, QStringLiteral("getInfo"));
    QCOMPARE(sent.at(1).parameters, QVariantMap());
    // The axes are commanded last, after the address is known. The rows without a usable address
    // rely on this, as they expect no third instruction.
    QCOMPARE(sent.at(2).name, QStringLiteral("setValues"));
    QCOMPARE(sent.at(2).parameters,
        (QVariantMap { { "channel", "axesRegister" }, { "values", QVariantList { 6, 0, 0, 5, 2 } } }));
    for (const Sent &instruction : sent)
        QCOMPARE(instruction.replyTimeout, 4000);

    const QVariantMap last = outcome(exchange);
    QCOMPARE(last.value("doneOk"), QVariant(true));
    // At 100 points a page, 250 points make three pages, and a complete upload ends with the
    // current page equal to the total.
    QCOMPARE(last.value("currentPage").toInt(), 3);
    QCOMPARE(last.value("totalPages").toInt(), 3);
    QCOMPARE(last.value("pointsSent").toInt(), 250);
    // The order's end comes in the same reply as the counts, so a caller has no second message to
    // wait for.
    QVERIFY(last.contains("orderFinished"));
    // The caller hears the outcome only: the progress on the way completes no answer.
    for (const QVariantMap &reply : qAsConst(exchange->replies))
        QVERIFY(reply.contains("orderFinished"));

    const QList<ScriptedHttpServer::Request> requests = m_server.requests();
    QCOMPARE(requests.size(), 3);
    const QList<int> lines { 100, 100, 50 };
    for (int page = 0; page < 3; ++page) {
        QCOMPARE(requests.at(page).method, QByteArray("POST"));
        QCOMPARE(requests.at(page).path, QByteArray("/loadPoints"));
        QCOMPARE(requests.at(page).contentType(), QByteArray("text/plain"));
        // A semicolon closes each point's line, so counting them gives the number of points on the
        // page.
        QCOMPARE(requests.at(page).body.count(';'), lines.at(page));
        QVERIFY(requests.at(page).body.endsWith(";"));
        // The pages must start with the ids 1, 101 and 201, which shows that they are cut without
        // gaps and arrive in order.
        QVERIFY(requests.at(page).body.startsWith(QByteArray::number(page * 100 + 1) + ",1,2,3,4,400,400,400,400;"));
    }
    QVERIFY(stop(exchange));
}

void TestPositioningUpload::pointsBecomeLinesOfNineNumbers_data()
{
    QTest::addColumn<QVariantList>("input");
    QTest::addColumn<QByteArray>("body");
    // A line holds the id, four axes and four tolerances. A negative axis goes out as its unsigned
    // 16-bit word, so -1 becomes 65535.
    QTest::newRow("negative axis") << QVariantList { point(12, "100,200,-1,0", "800,800,800,800") }
                                   << QByteArray("12,100,200,65535,0,800,800,800,800;");
    QTest::newRow("mixed") << QVariantList { point(7, "120,-1,0,35", "5,5,10,10") }
                           << QByteArray("7,120,65535,0,35,5,5,10,10;");
    // Missing coordinates are filled with 0, because the line must keep its nine numbers for the
    // tolerances to stay in place.
    QTest::newRow("one coordinate") << QVariantList { point(3, "5", "9,9,9,9") } << QByteArray("3,5,0,0,0,9,9,9,9;");
    // A part that is not a number becomes 0 but keeps its place, so the 7 stays on the second
    // axis.
    QTest::newRow("not a number") << QVariantList { point(3, "a,7", "9") } << QByteArray("3,0,7,0,0,9,0,0,0;");
    // An empty part, unlike an unreadable one, gives up its place: the 30 moves from fourth to
    // third, and the fourth axis is filled with 0. The -20 goes out as 65536 - 20 = 65516.
    QTest::newRow("empty parts dropped") << QVariantList { point(3, "10,-20,,30", "1,,2") }
                                         << QByteArray("3,10,65516,30,0,1,2,0,0;");
    QTest::newRow("a fifth value ignored") << QVariantList { point(3, "1,2,3,4,5", "1,2,3,4,5") }
                                           << QByteArray("3,1,2,3,4,1,2,3,4;");
    // Tolerances differ from axes in that a negative one becomes 0 instead of wrapping. One that
    // is too large is cut to 16 bits: 70000 - 65536 = 4464.
    QTest::newRow("negative tolerance") << QVariantList { point(3, "1", "-5,x,70000") } << QByteArray("3,1,0,0,0,0,0,4464,0;");
    // The id is converted from text and cut in the same way, so 70000 is sent as 4464.
    QTest::newRow("id of 70000, as text") << QVariantList { point("70000", "1,2", "3") } << QByteArray("4464,1,2,0,0,3,0,0,0;");
    // Three entries give two lines: point 5 stays ahead of point 7, where it first appeared, but
    // carries the values of its later entry.
    QTest::newRow("repeated id: first place, last values")
        << QVariantList { point(5, "1", "1"), point(7, "2", "2"), point(5, "3", "3") }
        << QByteArray("5,3,0,0,0,3,0,0,0;7,2,0,0,0,2,0,0,0;");
    // Holds two keys beyond the three that make a line; they must neither reach the body nor cause
    // the point to be dropped.
    QVariantMap extra = point(9, "4", "4");
    extra.insert("toleranceKind", "circle");
    extra.insert("angleControl", 1);
    // One of these six entries survives. The others have an empty "coord", no "tolerances", empty
    // "tolerances", no "pointId", or are no map at all.
    QTest::newRow("unusable entries dropped")
        << QVariantList { point(1, "", "4"), QVariantMap { { "pointId", 2 }, { "coord", "2" } }, point(3, "3", ""),
               QVariantMap { { "coord", "1" }, { "tolerances", "1" } }, QVariant(12), extra }
        << QByteArray("9,4,0,0,0,4,0,0,0;");
}

void TestPositioningUpload::pointsBecomeLinesOfNineNumbers()
{
    QFETCH(QVariantList, input);
    QFETCH(QByteArray, body);
    QSharedPointer<Exchange> exchange;
    QCOMPARE(start({ { "points", input } }, { c_done, information(), c_done }, exchange).size(), 3);
    QCOMPARE(outcome(exchange).value("doneOk"), QVariant(true));
    // These lists fit on one page, so the body can be compared whole, down to the closing
    // semicolon.
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().body, body);
    QVERIFY(stop(exchange));
}

void TestPositioningUpload::withoutUsablePointsNothingIsSent()
{
    LogCapture log;
    // Sent without start(), since a list with no usable point must end the command before there is
    // an instruction to answer.
    const auto exchange = m_bench.send(
        "loadPoints", { { "points", QVariantList { point(1, "", "1"), QVariantMap { { "pointId", 2 } } } } }, true);
    const QVariantMap last = outcome(exchange);
    QCOMPARE(last.value("doneOk"), QVariant(false));
    QCOMPARE(log.count("ERROR: list of points is empty"), 1);
    QCOMPARE(m_bench.settled().size(), 0);
    // No stop follows here: the refusal has to close the order by itself, or cleanup() fails the
    // test.
    QVERIFY(m_server.requests().isEmpty());
}

void TestPositioningUpload::aControllerThatCannotTakeTheUploadEndsTheRun_data()
{
    QTest::addColumn<QList<QVariantMap>>("answers");
    QTest::addColumn<bool>("noAddress");
    const QVariantMap withoutAddress { { "deviceInformation", QVariantMap { { "ipAdress", "" }, { "httpPort", 80 } } } };
    // Two answers and no third: without an address the tool must not go on to command the axes.
    QTest::newRow("no device information") << QList<QVariantMap> { c_done, QVariantMap { { "serialNumber", "S1" } } } << true;
    // The port alone is not enough; an empty address counts as none and logs the same message.
    QTest::newRow("empty address") << QList<QVariantMap> { c_done, withoutAddress } << true;
    QTest::newRow("axes refused") << QList<QVariantMap> { c_done, information(), c_refused } << false;
    // For the axes a missing verdict counts as a refusal and ends the run, whereas a refused
    // memory mode lets the upload go on.
    QTest::newRow("axes answered without doneOk") << QList<QVariantMap> { c_done, information(), QVariantMap {} } << false;
}

void TestPositioningUpload::aControllerThatCannotTakeTheUploadEndsTheRun()
{
    QFETCH(QList<QVariantMap>, answers);
    QFETCH(bool, noAddress);
    LogCapture log;
    QSharedPointer<Exchange> exchange;
    QCOMPARE(start({ { "points", points(3) } }, answers, exchange).size(), answers.size());
    // Told, and the order over, rather than waiting for an upload that cannot come.
    const QVariantMap last = outcome(exchange);
    QCOMPARE(last.value("doneOk"), QVariant(false));
    QVERIFY(last.contains("orderFinished"));
    // Earlier replies must not claim success either, as a caller might act on the first one it
    // sees.
    for (const QVariantMap &reply : qAsConst(exchange->replies))
        QVERIFY(!reply.value("doneOk").toBool());
    QCOMPARE(log.count(c_noAddress), noAddress ? 1 : 0);
    // Nothing more goes to the controller, and nothing is posted.
    QCOMPARE(m_bench.settled().size(), answers.size());
    // The upload runs in a worker, so a page could still be posted after the final reply; the
    // short wait would catch it.
    QVERIFY(m_server.nothingMoreWithin(200));
    QVERIFY(m_server.requests().isEmpty());
    // The caller lets the order go on its last reply, as a step's instruction does.
    QVERIFY(release(last));
}

void TestPositioningUpload::aPageRefusedEveryTimeEndsTheRunUndone()
{
    LogCapture log;
    m_server.answerEvery(ScriptedHttpServer::status(500));
    QSharedPointer<Exchange> exchange;
    QCOMPARE(start({ { "points", points(150) } }, { c_done, information(), c_done }, exchange).size(), 3);
    const QVariantMap last = outcome(exchange);
    QCOMPARE(last.value("doneOk"), QVariant(false));
    // The counters tell what the server took, not what was tried: of the two pages for 150 points
    // none got through, so both stay at 0.
    QCOMPARE(last.value("currentPage").toInt(), 0);
    QCOMPARE(last.value("totalPages").toInt(), 2);
    QCOMPARE(last.value("pointsSent").toInt(), 0);
    // The first page, tried eleven times; the worker's "error" and "failedPage" are logged, not relayed.
    QCOMPARE(m_server.requests().size(), 11);
    QVERIFY(!last.contains("failedPage"));
    QVERIFY(!last.contains("error"));
    // Ten retries on top of the first attempt make the eleven requests above, so the second page
    // was not tried at all. The log counts pages from 1.
    QCOMPARE(log.count("[HTTPWORKER] HTTP POST failed after 10 retries for page 1"), 1);
    QVERIFY(log.contains("Try to set unmanaged result key \"failedPage\""));
    QVERIFY(stop(exchange));
}

void TestPositioningUpload::aSlowServerStillTakesTheWholeUpload()
{
    // Each page takes 3 s: the upload outlasts the 4000 ms its worker is given to answer.
    m_server.answerEvery(ScriptedHttpServer::status(200, 3000));
    QSharedPointer<Exchange> exchange;
    QCOMPARE(start({ { "points", points(150) } }, { c_done, information(), c_done }, exchange).size(), 3);
    // This wait has a limit of its own in place of outcome(), because two pages of 3 s each need
    // at least 6 s.
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }, 40000));
    const QVariantMap last = outcome(exchange);
    QCOMPARE(last.value("doneOk"), QVariant(true));
    // 150 points fill one page of 100 and one of 50, so both pages have been taken when the
    // counter reads 2.
    QCOMPARE(last.value("currentPage").toInt(), 2);
    QCOMPARE(last.value("pointsSent").toInt(), 150);
    QCOMPARE(m_server.requests().size(), 2);
    QVERIFY(stop(exchange));
}

void TestPositioningUpload::aStopEndsTheUploadBeforeItsNextPage()
{
    // Each page takes 3 s: the stop comes while the first one is on the wire.
    m_server.answerEvery(ScriptedHttpServer::status(200, 3000));
    QSharedPointer<Exchange> exchange;
    QCOMPARE(start({ { "points", points(250) } }, { c_done, information(), c_done }, exchange).size(), 3);
    // Makes sure the stop meets an upload in progress; an earlier one might come before the first
    // page was posted.
    QVERIFY(m_server.waitForRequests(1));
    m_bench.stop(*exchange);
    QVERIFY(StationTest::waitUntil([&] {
        return !exchange->replies.isEmpty() && exchange->replies.last().contains("orderFinished");
    }));
    // A stopped upload is reported as not done, and the order ends without waiting for the rest of
    // the points.
    QVERIFY(!exchange->replies.last().value("doneOk").toBool());
    QVERIFY(m_bench.noOpenOrder(m_tool));
    // The upload ended before its last page: the page on the wire runs to its end, and no other follows.
    QVERIFY(StationTest::waitUntil([&] { return m_server.answers() >= 1; }));
    // The first page's answer, awaited above, is what would set off the next page, so the quiet
    // period has to be measured from there.
    QVERIFY(m_server.nothingMoreWithin(500));
    // A complete upload of 250 points would make three requests.
    QVERIFY(m_server.requests().size() < 3);
}

QTEST_MAIN(TestPositioningUpload)
#include "tst_positioning_upload.moc"
