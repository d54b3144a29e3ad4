#include "art_bench.h"

#include <bus_relay.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QtTest>

using ArtTest::ArtBench;
using StationTest::ScriptedDriver;
using Exchange = StationTest::DeviceBench::Exchange;

namespace {

// The timers run on the tool's thread; a precise timer fires on the millisecond, not before it.
constexpr qint64 c_startDelayMs = 1500;
constexpr qint64 c_fallbackMs = 1500 + 2500;

} // namespace

/*
 * The ART tool's "init" and "checkStatus" on the real bus, in real time:
 * the tool, loaded from its file, above the real ART device above the
 * scripted ART controller element. Times are measured on the monotonic
 * clock from the moment the caller sent the instruction, so they hold as
 * lower bounds however slow the machine is.
 */
class TestArtInitStatus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void initRegistersTheToolAfterItsDelay();
    void initTakesTheCallersToolOffset();
    void initSendsTheToolElementsName();
    void initOnASilentElementFallsBackToDone();
    void initRefusedAnswersFalse();

    void checkStatusRelaysEachNewStatus();
    void checkStatusWaitsForAColour();

private:
    //! Runs the event loop until \a exchange has a reply, then its first.
    QVariantMap firstReply(const QSharedPointer<Exchange> &exchange, int timeoutMs = StationTest::c_eventuallyMs)
    {
        return m_art.bench().waitForReplies(exchange, 1, timeoutMs) ? exchange->replies.first() : QVariantMap();
    }
    //! Whether \a exchange gets more than \a count replies within \a ms.
    bool moreRepliesWithin(const QSharedPointer<Exchange> &exchange, int count, int ms)
    {
        return StationTest::waitUntil([&] { return exchange->replies.size() > count; }, ms);
    }

    // Made first: every endpoint of the bench talks through it.
    StationTest::ScopedBusRelay m_relay;
    ArtBench m_art;
    QUuid m_tool;
};

void TestArtInitStatus::initTestCase()
{
    QVERIFY(m_art.start());
    m_tool = m_art.addTool();
    QVERIFY(!m_tool.isNull());
}

void TestArtInitStatus::init()
{
    m_art.element().clearAnswers();
    m_art.element().clearRecords();
    m_relay->clear();
}

void TestArtInitStatus::initRegistersTheToolAfterItsDelay()
{
    m_art.element().setAnswer(QStringLiteral("addTool"), ScriptedDriver::delayedReplies({ { { "doneOk", true } } }, 300));
    QElapsedTimer clock;
    clock.start();
    // As the workspace sends it: an empty map.
    const auto exchange = m_art.bench().send(m_tool, QStringLiteral("init"), {}, 9000);
    QVERIFY(m_art.element().waitForRecords(QStringLiteral("addTool"), 1));
    const qint64 sentAt = clock.elapsed();
    QVERIFY2(sentAt >= c_startDelayMs, qPrintable(QString::number(sentAt)));
    QVERIFY(exchange->replies.isEmpty());
    const ScriptedDriver::Record addTool = m_art.element().records(QStringLiteral("addTool")).first();
    const QVariantMap sent = addTool.parameters.value("parameters").toMap();
    QCOMPARE(addTool.parameters.keys(), QStringList { "parameters" });
    QCOMPARE(sent.value("toolName"), QVariant(QStringLiteral("art_tool_1")));
    QCOMPARE(sent.value("toolOffset").userType(), int(QMetaType::Double));
    QCOMPARE(sent.value("toolOffset").toDouble(), 20.0);
    QCOMPARE(addTool.replyTimeout, 4000);

    // The confirmation answers at once: 300 ms after "addTool", long before the fallback.
    QCOMPARE(firstReply(exchange).value("doneOk"), QVariant(true));
    QVERIFY2(clock.elapsed() >= c_startDelayMs + 300, qPrintable(QString::number(clock.elapsed())));
    // Once: the fallback does not answer again.
    QVERIFY(!moreRepliesWithin(exchange, 1, int(c_fallbackMs - c_startDelayMs)));
}

void TestArtInitStatus::initTakesTheCallersToolOffset()
{
    m_art.element().setAnswer(QStringLiteral("addTool"), ScriptedDriver::replies({ { { "doneOk", true } } }));
    const auto exchange = m_art.bench().send(m_tool, QStringLiteral("init"), { { "toolOffset", 35 } }, 9000);
    QVERIFY(m_art.element().waitForRecords(QStringLiteral("addTool"), 1));
    const QVariant offset = m_art.element().records(QStringLiteral("addTool")).first().parameters.value("parameters").toMap().value("toolOffset");
    QCOMPARE(offset.userType(), int(QMetaType::Double));
    QCOMPARE(offset.toDouble(), 35.0);
    QCOMPARE(firstReply(exchange).value("doneOk"), QVariant(true));
}

void TestArtInitStatus::initSendsTheToolElementsName()
{
    ArtBench named;
    QVERIFY(named.start());
    const QUuid tool = named.addTool({ { "name", "wrist_2" }, { "toolOffset", 12.5 } });
    QVERIFY(!tool.isNull());
    named.element().setAnswer(QStringLiteral("addTool"), ScriptedDriver::replies({ { { "doneOk", true } } }));
    const auto exchange = named.bench().send(tool, QStringLiteral("init"), {}, 9000);
    QVERIFY(named.element().waitForRecords(QStringLiteral("addTool"), 1));
    const QVariantMap sent = named.element().records(QStringLiteral("addTool")).first().parameters.value("parameters").toMap();
    QCOMPARE(sent.value("toolName"), QVariant(QStringLiteral("wrist_2")));
    QCOMPARE(sent.value("toolOffset").toDouble(), 12.5);
    QVERIFY(named.bench().waitForReplies(exchange, 1));
}

void TestArtInitStatus::initOnASilentElementFallsBackToDone()
{
    StationTest::LogCapture log;
    QElapsedTimer clock;
    clock.start();
    const auto exchange = m_art.bench().send(m_tool, QStringLiteral("init"), {}, 9000);
    QVERIFY(m_art.element().waitForRecords(QStringLiteral("addTool"), 1));
    QVERIFY(exchange->replies.isEmpty());
    QCOMPARE(firstReply(exchange).value("doneOk"), QVariant(true));
    QVERIFY2(clock.elapsed() >= c_fallbackMs, qPrintable(QString::number(clock.elapsed())));
    const auto warnings = log.linesContaining(QStringLiteral("did not confirm addTool"));
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings.first().type, QtWarningMsg);
}

void TestArtInitStatus::initRefusedAnswersFalse()
{
    StationTest::LogCapture log;
    m_art.element().setAnswer(QStringLiteral("addTool"), ScriptedDriver::replies({ { { "doneOk", false } } }));
    const auto exchange = m_art.bench().send(m_tool, QStringLiteral("init"), {}, 9000);
    QCOMPARE(firstReply(exchange).value("doneOk"), QVariant(false));
    const auto refusals = log.linesContaining(QStringLiteral("ERROR: ART addTool refused"));
    QCOMPARE(refusals.size(), 1);
    QCOMPARE(refusals.first().type, QtCriticalMsg);
    // The fallback does not turn the refusal into a success later.
    QVERIFY(!moreRepliesWithin(exchange, 1, 2600));
    QVERIFY(!log.contains(QStringLiteral("did not confirm addTool")));
}

void TestArtInitStatus::checkStatusRelaysEachNewStatus()
{
    const QString check = QStringLiteral("checkStatus");
    const auto exchange = m_art.bench().send(m_tool, check, { { "toolName", "ART1" } }, 5000);
    QVERIFY(m_art.element().waitForRecords(check, 1));
    const ScriptedDriver::Record sent = m_art.element().records(check).first();
    QCOMPARE(sent.parameters, (QVariantMap { { "toolName", "ART1" } }));
    QCOMPARE(sent.replyTimeout, 4000);
    QVERIFY(StationTest::waitUntil([&] { return m_art.element().openOrders(check) == 1; }));

    QCOMPARE(m_art.element().push(check, { { "results", QVariantMap { { "message", "Ready" }, { "color", "green" } } } }), 1);
    QVERIFY(m_art.bench().waitForReplies(exchange, 1));
    QCOMPARE(m_art.element().push(check, { { "results", QVariantMap { { "message", "Lost" }, { "color", "red" } } } }), 1);
    QVERIFY(m_art.bench().waitForReplies(exchange, 2));
    QCOMPARE(exchange->replies.at(0).value("message"), QVariant(QStringLiteral("Ready")));
    QCOMPARE(exchange->replies.at(0).value("color"), QVariant(QStringLiteral("green")));
    QCOMPARE(exchange->replies.at(1).value("message"), QVariant(QStringLiteral("Lost")));
    QCOMPARE(exchange->replies.at(1).value("color"), QVariant(QStringLiteral("red")));
    // The same status again, then a reply without a status: nothing new for the caller.
    QCOMPARE(m_art.element().push(check, { { "results", QVariantMap { { "message", "Lost" }, { "color", "red" } } } }), 1);
    QCOMPARE(m_art.element().push(check, { { "state", "x" } }), 1);
    QCOMPARE(m_art.element().push(check, { { "results", QVariantMap { { "message", "Back" }, { "color", "green" } } } }), 1);
    QVERIFY(m_art.bench().waitForReplies(exchange, 3));
    QCOMPARE(exchange->replies.at(2).value("message"), QVariant(QStringLiteral("Back")));
    QVERIFY(!exchange->replies.at(2).contains("orderFinished"));

    // The stop reaches the element's check before the caller's order ends.
    m_art.bench().stop(exchange);
    QVERIFY(m_art.element().waitForRecords(QStringLiteral("stopCheckStatus"), 1));
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty() && exchange->replies.last().contains("orderFinished"); }));
    QVERIFY(StationTest::waitUntil([&] { return m_art.element().openOrders(check) == 0; }));
    // In the order the bus carried them: the tool's stop to its device, then its final reply.
    const QList<StationTest::BusMessage> carried = m_relay->received();
    int stopAt = -1;
    int finalAt = -1;
    for (int i = 0; i < carried.size(); ++i) {
        const StationTest::BusMessage &message = carried.at(i);
        if (message.src != m_tool)
            continue;
        if (stopAt < 0 && message.type == IMessenger::Instruction && message.dst == m_art.device()
            && message.body.value("commandName").toString() == QLatin1String("stopCheckStatus"))
            stopAt = i;
        if (finalAt < 0 && message.type == IMessenger::Reply
            && message.body.value("replyData").toMap().contains(QStringLiteral("orderFinished")))
            finalAt = i;
    }
    QVERIFY(stopAt >= 0);
    QVERIFY(finalAt > stopAt);
}

void TestArtInitStatus::checkStatusWaitsForAColour()
{
    const QString check = QStringLiteral("checkStatus");
    // Without "toolName" the declared default, an empty text, goes.
    const auto exchange = m_art.bench().send(m_tool, check, {}, 5000);
    QVERIFY(m_art.element().waitForRecords(check, 1));
    QCOMPARE(m_art.element().records(check).first().parameters, (QVariantMap { { "toolName", QString() } }));
    QVERIFY(StationTest::waitUntil([&] { return m_art.element().openOrders(check) == 1; }));
    QCOMPARE(m_art.element().push(check, { { "results", QVariantMap { { "message", "Ready" } } } }), 1);
    QCOMPARE(m_art.element().push(check, { { "results", QVariantMap { { "color", "green" } } } }), 1);
    QVERIFY(m_art.bench().waitForReplies(exchange, 1));
    // The message of the first reply is kept: the first answer holds both.
    QCOMPARE(exchange->replies.first().value("message"), QVariant(QStringLiteral("Ready")));
    QCOMPARE(exchange->replies.first().value("color"), QVariant(QStringLiteral("green")));
    QVERIFY(m_art.bench().stopAndWait(exchange));
}

QTEST_GUILESS_MAIN(TestArtInitStatus)
#include "tst_art_init_status.moc"
