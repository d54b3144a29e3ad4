/*
 * Runs a driver plug-in end to end: orders are sent to it over the bus, and the tests compare the
 * replies with the frames a simulated Open Protocol controller received. One plug-in instance
 * serves the whole run, while init() makes a new controller and a new "connect" order for each
 * test function and data row. A test usually scripts the controller's answers, clears its recorded
 * frames, sends orders, pushes results, then counts replies and frames. Orders that stay open have
 * to be stopped and seen to finish before the controller goes, because the instance and its state
 * live on into the next test.
 */
#include "driver_identity.h"
#include "open_protocol_timings.h"
#include "instruction_sender.h"
#include "manager_bench.h"
#include <test_support/openprotocol/open_protocol_controller.h>
#include "signal_log.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_element.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using StationTest::Exchange;
using StationTest::LogCapture;
using StationTest::OpenProtocolController;

namespace {

// Selects the plug-in type when the instance is created, and is checked again as part of its
// identity. The instance itself goes by m_objectId.
const QUuid c_driverId(QStringLiteral("{cc46e68a-c11e-49e5-b378-66a1cae719fe}"));

// Complete frames, header included. Tests that need another spindle or a shorter body cut off the
// first 20 bytes, the header, and build a new frame around the rest.
const QByteArray c_mid0041 = OpenProtocolController::toolDataFixture();
const QByteArray c_mid0061 = OpenProtocolController::lastResultFixture();

//! Another result of the same spindle; an order reports a result only when it differs from the last.
QByteArray nextResult(const QByteArray &torque)
{
    // Field 15 of the fixture holds 001234, so "15001234" is its number followed by its value.
    // Pass six digits: nextResult("001300") gives "15001300" and keeps the length written in the
    // header true. Were the fixture to lose that text, replace() would change nothing and the
    // "next" result would equal the first.
    return QByteArray(c_mid0061).replace("15001234", "15" + torque);
}

// The four MIDs of one subscription: 60 asks for it, 61 brings each result, 62 acknowledges a
// result and 63 ends it. The driver takes them from the order, so a test for another kind of
// result would pass another four.
const QVariantMap c_lastResult { { "mid_id", 60 }, { "mid_id_result", 61 }, { "mid_id_ack", 62 },
    { "mid_id_unsubscribe", 63 } };

} // namespace

/*
 * The real plug-in, loaded from a plug-in folder by the real plug-in
 * manager, on its own thread, and driven over the real bus by a device's
 * messenger, against an Open Protocol controller simulator.
 */
class TestPDriverOpenProtocol : public QObject, public StationTest::InstructionSender
{
    Q_OBJECT

private:
    //! A "subscribe" to the last tightening result, with \a extra parameters, after its first reply.
    QSharedPointer<Exchange> subscribe(const QVariantMap &extra = {});

    // Declared before the bench, so it is destroyed after it: the folder with the plug-in files
    // outlives the manager that loaded them.
    QTemporaryDir m_root;
    StationTest::ManagerBench m_bench;
    // Replaced for each test, so scripts, recorded frames and counters start empty.
    std::unique_ptr<OpenProtocolController> m_controller;
    // Drawn once for the run; the same instance answers in all tests.
    QUuid m_objectId = QUuid::createUuid();
    // The "connect" order of the current test. Tests that break or remake the link put their own
    // order here, so that cleanup() stops the right one.
    QSharedPointer<Exchange> m_connection;

private slots:
    // Qt Test calls these slots by name: the first two once around the run, init() and cleanup()
    // around each test function and each of its data rows. A slot added here becomes a test, which
    // is why the helper subscribe() is kept out of this section.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void aNewDriverNamesItselfAndItsCommands();
    void connectStartsTheCommunicationAndReportsOnce();
    void sendMidReturnsTheAnsweringMid();
    void anUnknownMidReachesNothing();
    void aSubscriptionReportsAndAcknowledgesPushedResults();
    void aSubscriptionWithoutParametersFollowsJobInfo();
    void aRefusedSubscriptionIsReportedOnce();
    void eachSpindleHearsItsOwnResults();
    void aPendingAnswerSurvivesANewSubscription();
    void aLateAnswerIsAwaitedWithoutAskingTwice();
    void aSlowCommunicationStartIsStillReported();
    void anIdleLinkKeepsAliveUntilTheControllerFallsSilent();

    // The _data slot supplies the rows for the slot of the same name without the suffix; renaming
    // one without the other separates them.
    void listeningsShareTheSubscriptionOfTheLink_data();
    void listeningsShareTheSubscriptionOfTheLink();
    void equalResultsStayTwoResults();
    void framesThatDoNotFitTheirLayoutAreRefused();
    void aControllerThatGoesIsReachedAgain_data();
    void aControllerThatGoesIsReachedAgain();
};

QSharedPointer<Exchange> TestPDriverOpenProtocol::subscribe(const QVariantMap &extra)
{
    // Starts from the last-result MIDs and lets the caller's entries win, since insert() replaces
    // an existing key. With { "spindle_Id", 2 } the order has five entries, with none it has just
    // the four MIDs.
    QVariantMap parameters = c_lastResult;
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        parameters.insert(it.key(), it.value());
    const auto subscription = send(QStringLiteral("subscribe"), parameters, true);
    // Waits for a reply or an error, whichever comes first. The outcome is not checked here,
    // because the Qt Test macros return without a value and so do not fit a function that returns
    // one. After a time-out the exchange comes back with no replies, so callers check the size or
    // read with value(0) before they trust a first reply.
    StationTest::waitUntil([&] { return !subscription->replies.isEmpty() || !subscription->errors.isEmpty(); },
        StationTest::c_eventuallyMs);
    return subscription;
}

void TestPDriverOpenProtocol::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QString folder = m_root.filePath(QStringLiteral("plugins"));
    QVERIFY(StationTest::copyPluginFiles({ QStringLiteral("plgn_driver_open_protocol") }, folder));
    // Exactly one plug-in is expected, as the folder holds just the files copied above.
    QCOMPARE(m_bench.load({ folder }), 1);
    const QPair<pDElement, bool> created = m_bench.create(c_driverId, m_objectId);
    QVERIFY(created.first);
    // The command list is filled some time after creation, so it is waited for before the instance
    // is initialised.
    QTRY_VERIFY_WITH_TIMEOUT(!created.first->pluginCommandList().isEmpty(), StationTest::c_eventuallyMs);
    StationTest::SignalLog initialised;
    // Watching starts before the call below is queued; the other way round, a quick initialisation
    // could emit its signal unseen and the wait would fail.
    initialised.watch(m_bench.manager(), &DPluginsManager::sigInstanceInitDone, QStringLiteral("initDone"));
    // Queued, so the slot runs from the event loop of the manager's thread and this call returns
    // at once. The slot is found by its name and argument types at run time: a mismatch compiles,
    // and shows up as a failed wait for "initDone".
    QMetaObject::invokeMethod(m_bench.manager(), "sltInitPluginInstance", Qt::QueuedConnection,
        Q_ARG(QUuid, m_objectId), Q_ARG(QVariantMap, QVariantMap()), Q_ARG(QVariantMap, QVariantMap()));
    QVERIFY(initialised.waitFor(QStringLiteral("initDone")));

    // The bus is joined for this instance once it is initialised; the orders of the tests go to it
    // from here on.
    QVERIFY(joinBus(m_objectId));
}

void TestPDriverOpenProtocol::cleanupTestCase()
{
    // There is no element when initTestCase() failed early. Otherwise removal takes effect later,
    // so its end is awaited before the bus is left.
    if (m_bench.manager()->getElement(m_objectId)) {
        m_bench.remove(m_objectId);
        QTRY_VERIFY_WITH_TIMEOUT(!m_bench.manager()->getElement(m_objectId), StationTest::c_eventuallyMs);
    }
    leaveBus();
}

void TestPDriverOpenProtocol::init()
{
    // The controller has to be listening before "connect" is sent, since its port goes into the
    // order. The order stays open for the whole test and later reports changes of the link as
    // further replies.
    m_controller = std::make_unique<OpenProtocolController>();
    QVERIFY(m_controller->start());
    m_connection = send(QStringLiteral("connect"), { { "host", "127.0.0.1" }, { "port", m_controller->port() } }, true);
    QTRY_VERIFY_WITH_TIMEOUT(!m_connection->replies.isEmpty(), StationTest::c_eventuallyMs);
    QCOMPARE(m_connection->replies.first().value("connected"), QVariant(true));
}

void TestPDriverOpenProtocol::cleanup()
{
    // An order that ended in an error has nothing to stop. For the rest, the finished order and
    // the closed connection are two separate waits: the controller may be destroyed once the
    // driver has let go of it, so that the next test starts without a link left over.
    if (m_connection && m_connection->errors.isEmpty()) {
        QVERIFY(stop(*m_connection) != 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_connection->replies.isEmpty() && m_connection->replies.last().contains("orderFinished"),
            StationTest::c_eventuallyMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->hasClient(), StationTest::c_eventuallyMs);
    }
    m_connection.clear();
    m_controller.reset();
}

void TestPDriverOpenProtocol::aNewDriverNamesItselfAndItsCommands()
{
    DAbstractPlugin *instance = m_bench.instanceOf(m_objectId);
    QCOMPARE(StationTest::driverIdentityFault(instance, c_driverId, QStringLiteral("Plugin OPEN PROTOCOL Driver")),
        QString());
    // The whole list is compared, in order, so a command added to the driver or renamed fails
    // here.
    QCOMPARE(m_bench.manager()->getElement(m_objectId)->pluginCommandList(),
        (QStringList { "connect", "init", "sendMid", "subscribe" }));
    QVERIFY(instance->getFunctionDescription(QStringLiteral("subscribe"))
                .contains(QStringLiteral("Subscribe to the controler and return updates by the time")));
}

void TestPDriverOpenProtocol::connectStartsTheCommunicationAndReportsOnce()
{
    // init() has already connected, so the one frame is the communication start, MID 0001. In its
    // raw text four digits of length and four of MID come first, which puts the three revision
    // digits at offset 8.
    QCOMPARE(m_controller->frames().size(), 1);
    const OpenProtocolController::Frame start = m_controller->frames().first();
    QCOMPARE(start.mid, 1);
    QCOMPARE(start.raw.mid(8, 3), QByteArray("001"));
    // The first exchanges bring no second report.
    m_controller->script(40, { c_mid0041 });
    QVERIFY(!ask(QStringLiteral("sendMid"), { { "mid_id", 40 } }).isEmpty());
    QCOMPARE(m_connection->replies.size(), 1);
}

void TestPDriverOpenProtocol::sendMidReturnsTheAnsweringMid()
{
    m_controller->script(40, { c_mid0041 });
    // The data of MID 0004 names the refused MID and then the error: "006310" is MID 0063 with
    // error 10. The driver is expected to turn this one into the same reply as an acceptance,
    // response_id 5 with no parameters.
    m_controller->script(63, { OpenProtocolController::frame(4, "006310") });
    m_controller->script(18, { OpenProtocolController::frame(5, "0018") });
    m_controller->clearFrames();

    const QVariantMap tool = ask(QStringLiteral("sendMid"), { { "mid_id", 40 } });
    QCOMPARE(m_controller->framesOf(40).size(), 1);
    // A request without data is the bare 20-byte header: length 0020, MID 0040, revision 001,
    // three blanks, spindle 01, four blanks. Revision 1 and spindle 1 are what the driver fills in
    // when the order names neither.
    QCOMPARE(m_controller->framesOf(40).first().raw, QByteArray("00200040001   01    "));
    QCOMPARE(tool.value("response_id"), QVariant(41));
    const QVariantMap fields = tool.value("parameters").toMap();
    // The answer's fields are keyed by their parameter numbers as text. The map sorts its keys as
    // strings, so in a longer list "10" would come before "2".
    QCOMPARE(fields.keys(), (QStringList { "1", "2", "3", "4" }));
    QCOMPARE(fields.value("1").toByteArray(), QByteArray("TOOLSERIAL0001"));
    QCOMPARE(fields.value("2").toByteArray(), QByteArray("0000001234"));
    QCOMPARE(fields.value("3").toByteArray().size(), 19);
    QCOMPARE(fields.value("4").toByteArray().size(), 10);

    // Unsubscribing from nothing counts as done.
    const QVariantMap unsubscribed = ask(QStringLiteral("sendMid"), { { "mid_id", 63 } });
    QCOMPARE(unsubscribed.value("response_id"), QVariant(5));
    QCOMPARE(unsubscribed.value("parameters").toMap(), QVariantMap());

    // The payload goes as the data fields say.
    const QVariantMap selected = ask(QStringLiteral("sendMid"),
        { { "mid_id", 18 }, { "revision", 2 }, { "mid_param", QVariantMap { { "0", "007" } } } });
    QCOMPARE(selected.value("response_id"), QVariant(5));
    QCOMPARE(selected.value("parameters").toMap().value("-1").toByteArray(), QByteArray("0018"));
    QCOMPARE(m_controller->framesOf(18).first().data, QByteArray("007"));
    QCOMPARE(m_controller->framesOf(18).first().revision, 2);
}

void TestPDriverOpenProtocol::anUnknownMidReachesNothing()
{
    // Drops the communication start recorded by init(), so that the count of 0 at the end means
    // that nothing was sent for this order.
    m_controller->clearFrames();
    LogCapture log;
    const auto exchange = send(QStringLiteral("sendMid"), { { "mid_id", 9876 } });
    QTRY_VERIFY_WITH_TIMEOUT(exchange->ended(), StationTest::c_eventuallyMs);
    QVERIFY(exchange->replies.isEmpty() || !exchange->replies.first().contains("response_id"));
    // The text has to match the driver's log letter for letter; a change of its spelling must be
    // made on both sides.
    const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("ERROR: Faliure to create MID"));
    QVERIFY(!lines.isEmpty());
    QVERIFY(lines.first().text.contains(QStringLiteral("ERROR: Faliure to create MID 9876 instance")));
    QCOMPARE(m_controller->frames().size(), 0);
}

void TestPDriverOpenProtocol::aSubscriptionReportsAndAcknowledgesPushedResults()
{
    m_controller->script(60, { OpenProtocolController::frame(5, "0060") });
    m_controller->script(63, { OpenProtocolController::frame(5, "0063") });
    m_controller->clearFrames();
    const auto subscription = subscribe();
    QCOMPARE(m_controller->framesOf(60).size(), 1);
    QCOMPARE(subscription->replies.size(), 1);
    // The whole map is compared: the first reply tells whether the subscription was made, and
    // carries response_id 0 and no parameters because no result has come yet.
    QCOMPARE(subscription->replies.first(),
        (QVariantMap { { "is_subscripted", true }, { "response_id", 0 }, { "parameters", QVariantMap() } }));

    // One result makes one reply and one acknowledgement. Field 15 of the fixture comes back as
    // 001234, and spindleId comes beside the numbered fields.
    m_controller->push(c_mid0061);
    QTRY_COMPARE_WITH_TIMEOUT(subscription->replies.size(), 2, StationTest::c_eventuallyMs);
    const QVariantMap result = subscription->replies.last();
    QCOMPARE(result.value("response_id"), QVariant(61));
    const QVariantMap fields = result.value("parameters").toMap();
    QCOMPARE(fields.value("9").toByteArray(), QByteArray("1"));
    QCOMPARE(fields.value("15").toByteArray(), QByteArray("001234"));
    QCOMPARE(fields.value("spindleId"), QVariant(1));
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(62).size(), 1, StationTest::c_eventuallyMs);

    // Another pushed MID is none of its business.
    m_controller->push(OpenProtocolController::frame(52, "0001"));
    // Sent after MID 0052 on the same connection, so no pause is needed to show that the driver
    // passed over the first: had it been reported, the third reply would be it, or there would be
    // four.
    m_controller->push(nextResult("001300"));
    QTRY_COMPARE_WITH_TIMEOUT(subscription->replies.size(), 3, StationTest::c_eventuallyMs);
    QCOMPARE(subscription->replies.last().value("response_id"), QVariant(61));
    QCOMPARE(subscription->replies.last().value("parameters").toMap().value("15").toByteArray(), QByteArray("001300"));
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(62).size(), 2, StationTest::c_eventuallyMs);

    QVERIFY(stop(*subscription) != 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(63).size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(m_controller->framesOf(63).first().raw, QByteArray("00200063001   01    "));
    QTRY_VERIFY_WITH_TIMEOUT(subscription->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
    // Results pushed after the end reach nobody and are not acknowledged.
    m_controller->push(c_mid0061);
    // waitUntil() gives false when the condition stays unmet, so a passing check takes the full
    // 300 ms. The two acknowledgements from before the end have to stay two.
    QVERIFY(!StationTest::waitUntil([&] { return m_controller->framesOf(62).size() > 2; }, 300));
}

void TestPDriverOpenProtocol::aSubscriptionWithoutParametersFollowsJobInfo()
{
    m_controller->script(34, { OpenProtocolController::frame(5, "0034") });
    m_controller->script(37, { OpenProtocolController::frame(5, "0037") });
    m_controller->clearFrames();
    // With an empty order the driver falls back on MIDs of its own: 34 to subscribe, 35 for the
    // job info, 36 to acknowledge and 37 to end.
    const auto subscription = send(QStringLiteral("subscribe"), {}, true);
    QTRY_COMPARE_WITH_TIMEOUT(subscription->replies.size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(subscription->replies.first().value("is_subscripted"), QVariant(true));
    QCOMPARE(m_controller->framesOf(34).size(), 1);
    QCOMPARE(m_controller->framesOf(34).first().raw, QByteArray("00200034001   01    "));

    m_controller->push(OpenProtocolController::jobInfoFixture());
    QTRY_COMPARE_WITH_TIMEOUT(subscription->replies.size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(subscription->replies.last().value("response_id"), QVariant(35));
    QCOMPARE(subscription->replies.last().value("parameters").toMap().value("4").toByteArray(), QByteArray("0003"));
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(36).size(), 1, StationTest::c_eventuallyMs);

    QVERIFY(stop(*subscription) != 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(37).size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(m_controller->framesOf(37).first().raw, QByteArray("00200037001   01    "));
    QTRY_VERIFY_WITH_TIMEOUT(subscription->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
}

void TestPDriverOpenProtocol::aRefusedSubscriptionIsReportedOnce()
{
    // Error 01, invalid data; error 09 ("already exists") counts as made.
    m_controller->script(60, { OpenProtocolController::frame(4, "006001") });
    LogCapture log;
    const auto subscription = subscribe();
    // A refusal arrives as a reply and not as an error, so the order stays open and still has to
    // be stopped below.
    QCOMPARE(subscription->replies.size(), 1);
    QCOMPARE(subscription->replies.first(),
        (QVariantMap { { "is_subscripted", false }, { "response_id", 0 }, { "parameters", QVariantMap() } }));
    QCOMPARE(log.count(QStringLiteral("ERROR: Open Protocol subscription request rejected")), 1);
    // With no subscription made, a result is neither reported nor acknowledged. That differs from
    // a held subscription, where a result for a spindle without listeners is still acknowledged.
    m_controller->push(c_mid0061);
    QVERIFY(!StationTest::waitUntil([&] { return subscription->replies.size() > 1; }, 300));
    QCOMPARE(m_controller->framesOf(62).size(), 0);
    QVERIFY(stop(*subscription) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(subscription->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
}

void TestPDriverOpenProtocol::eachSpindleHearsItsOwnResults()
{
    m_controller->script(60, { OpenProtocolController::frame(5, "0060") });
    m_controller->script(63, { OpenProtocolController::frame(5, "0063") });
    m_controller->clearFrames();
    // Two orders on spindle 1 (one of another revision) and one on spindle 2,
    // as a multispindle tool and a second listener of its first spindle make them.
    const auto first = subscribe({ { "revision", 3 } });
    const auto second = subscribe({ { "revision", 1 }, { "spindle_Id", 2 } });
    const auto third = subscribe();
    for (const auto &subscription : { first, second, third })
        QCOMPARE(subscription->replies.value(0).value("is_subscripted"), QVariant(true));
    // The controller keeps one subscription per connection: the first makes it, the others share it.
    QCOMPARE(m_controller->framesOf(60).size(), 1);
    QCOMPARE(m_controller->framesOf(60).at(0).revision, 3);

    m_controller->push(c_mid0061);
    QTRY_COMPARE_WITH_TIMEOUT(first->replies.size(), 2, StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(third->replies.size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(third->replies.last().value("response_id"), QVariant(61));
    // One acknowledgement per result, on the spindle it came from.
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(62).size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(m_controller->framesOf(62).first().spindle, 1);

    // Takes the data behind the 20-byte header and gives it a new header with revision 1 and
    // spindle 2; the rest of the result is the same but for its torque of 002000.
    m_controller->push(OpenProtocolController::frame(61, nextResult("002000").mid(20), 1, 2));
    QTRY_COMPARE_WITH_TIMEOUT(second->replies.size(), 2, StationTest::c_eventuallyMs);
    const QVariantMap fields = second->replies.last().value("parameters").toMap();
    QCOMPARE(fields.value("spindleId"), QVariant(2));
    QCOMPARE(fields.value("15").toByteArray(), QByteArray("002000"));
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(62).size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(m_controller->framesOf(62).last().spindle, 2);
    // A short wait for an acknowledgement too many, which would come if each order acknowledged by
    // itself instead of the link doing it once.
    QVERIFY(!StationTest::waitUntil([&] { return m_controller->framesOf(62).size() > 2; }, 200));
    // Neither spindle heard the other's tightening.
    QCOMPARE(second->replies.size(), 2);
    QCOMPARE(first->replies.size(), 2);
    QCOMPARE(third->replies.size(), 2);

    // A result of a spindle nobody listens to reaches no order, yet is acknowledged.
    LogCapture log;
    m_controller->push(OpenProtocolController::frame(61, nextResult("003000").mid(20), 1, 3));
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(62).size(), 3, StationTest::c_eventuallyMs);
    QCOMPARE(m_controller->framesOf(62).last().spindle, 3);
    QCOMPARE(log.count(QStringLiteral("no subscription is made for that spindle")), 1);
    // Each of the three orders has its first reply and one result by now, 3 x 2 = 6, so the result
    // of spindle 3 added none.
    QCOMPARE(first->replies.size() + second->replies.size() + third->replies.size(), 6);

    // A controller that leaves the spindle blank names no spindle: every
    // subscription of the MID hears it, and it is acknowledged once.
    m_controller->push(OpenProtocolController::frame(61, nextResult("004000").mid(20), 1, 0));
    for (const auto &subscription : { first, second, third })
        QTRY_COMPARE_WITH_TIMEOUT(subscription->replies.size(), 3, StationTest::c_eventuallyMs);
    QCOMPARE(second->replies.last().value("parameters").toMap().value("15").toByteArray(), QByteArray("004000"));
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(62).size(), 4, StationTest::c_eventuallyMs);
    // The acknowledgement of a result without a spindle goes out on spindle 1.
    QCOMPARE(m_controller->framesOf(62).last().spindle, 1);
    QVERIFY(!StationTest::waitUntil([&] { return m_controller->framesOf(62).size() > 4; }, 200));

    // Ending one leaves the others served, and the controller subscribed.
    QVERIFY(stop(*first) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(first->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
    QCOMPARE(m_controller->framesOf(63).size(), 0);
    // Taken after the order has finished, so it already counts the "orderFinished" reply; the
    // result pushed next must not raise it.
    const int firstReplies = first->replies.size();
    m_controller->push(nextResult("001300"));
    QTRY_COMPARE_WITH_TIMEOUT(third->replies.size(), 4, StationTest::c_eventuallyMs);
    QCOMPARE(first->replies.size(), firstReplies);
    QCOMPARE(second->replies.size(), 3);
    for (const auto &subscription : { second, third }) {
        QVERIFY(stop(*subscription) != 0);
        QTRY_VERIFY_WITH_TIMEOUT(subscription->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
    }
    // The last one's end unsubscribes, at the revision the subscription was made with.
    QCOMPARE(m_controller->framesOf(63).size(), 1);
    QCOMPARE(m_controller->framesOf(63).first().revision, 3);
    QCOMPARE(m_controller->framesOf(63).first().spindle, 1);
}

void TestPDriverOpenProtocol::aPendingAnswerSurvivesANewSubscription()
{
    // The answer to MID 0040 is held back for 300 ms, which leaves time to subscribe while it is
    // still owed.
    m_controller->script(40, { c_mid0041 }, 300);
    m_controller->script(60, { OpenProtocolController::frame(5, "0060") });
    m_controller->script(63, { OpenProtocolController::frame(5, "0063") });
    const auto tool = send(QStringLiteral("sendMid"), { { "mid_id", 40 } });
    // The request must have reached the controller before the subscription is sent; otherwise the
    // two might not overlap and the test would show nothing.
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(40).size(), 1, StationTest::c_eventuallyMs);
    const auto subscription = send(QStringLiteral("subscribe"), c_lastResult, true);
    QTRY_VERIFY_WITH_TIMEOUT(tool->ended(), StationTest::c_eventuallyMs);
    QCOMPARE(tool->replies.value(0).value("response_id"), QVariant(41));
    QTRY_COMPARE_WITH_TIMEOUT(subscription->replies.size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(subscription->replies.first().value("is_subscripted"), QVariant(true));
    QVERIFY(stop(*subscription) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(subscription->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
}

void TestPDriverOpenProtocol::aLateAnswerIsAwaitedWithoutAskingTwice()
{
    // Later than the worker waits for one run, within its second run.
    m_controller->script(40, { c_mid0041 }, 700);
    m_controller->clearFrames();
    const auto tool = send(QStringLiteral("sendMid"), { { "mid_id", 40 } });
    QTRY_VERIFY_WITH_TIMEOUT(tool->ended(), StationTest::c_eventuallyMs);
    QVERIFY(tool->errors.isEmpty());
    QCOMPARE(tool->replies.value(0).value("response_id"), QVariant(41));
    // One request in total: the driver goes on waiting for the answer of 700 ms and does not send
    // MID 0040 again.
    QCOMPARE(m_controller->framesOf(40).size(), 1);
}

void TestPDriverOpenProtocol::aSlowCommunicationStartIsStillReported()
{
    // init() has already connected, so that order is ended first; the next "connect" then makes a
    // new link and meets the slow answer.
    QVERIFY(stop(*m_connection) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_connection->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
    // The link waits longer for MID 0002 than the "connect" order's own time-out.
    m_controller->script(1, { OpenProtocolController::frame(2, "010001020103Airbag1                  ") }, 1000);
    m_connection = send(QStringLiteral("connect"),
        { { "host", "127.0.0.1" }, { "port", m_controller->port() }, { "timeout", 300 } }, true);
    QTRY_VERIFY_WITH_TIMEOUT(!m_connection->replies.isEmpty(), StationTest::c_eventuallyMs);
    QCOMPARE(m_connection->replies.first().value("connected"), QVariant(true));
    QVERIFY(m_connection->errors.isEmpty());
    QVERIFY(!StationTest::waitUntil([&] { return m_connection->replies.size() > 1; }, 200));
}

void TestPDriverOpenProtocol::anIdleLinkKeepsAliveUntilTheControllerFallsSilent()
{
    // The link reads its keep-alive when it is made: by the next "connect".
    QVERIFY(stop(*m_connection) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_connection->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
    // An idle link sends its keep-alive after 500 ms and gives up when an answer takes longer than
    // 1000 ms. Both are short so that the test sees several beats and then the loss within its own
    // time-out.
    const StationTimings::Override shortWaits { { OpenProtocolDriver::Timings::linkKeepAlive, 500 },
        { OpenProtocolDriver::Timings::linkAnswer, 1000 } };
    m_connection = send(QStringLiteral("connect"), { { "host", "127.0.0.1" }, { "port", m_controller->port() } }, true);
    QTRY_VERIFY_WITH_TIMEOUT(!m_connection->replies.isEmpty(), StationTest::c_eventuallyMs);
    QCOMPARE(m_connection->replies.first().value("connected"), QVariant(true));

    QList<qint64> times;
    QElapsedTimer clock;
    clock.start();
    connect(m_controller.get(), &OpenProtocolController::frameReceived, this, [&](int mid) {
        if (mid == 9999)
            times.append(clock.elapsed());
    });
    // MID 9999 is the keep-alive. Three of them give two gaps, each expected near 500 ms; the
    // limits of 300 and 1000 leave room for a busy machine but still catch beats that are doubled
    // or left out.
    QTRY_VERIFY_WITH_TIMEOUT(times.size() >= 3, StationTest::c_eventuallyMs);
    for (int i = 1; i < times.size(); ++i) {
        const qint64 gap = times.at(i) - times.at(i - 1);
        QVERIFY2(gap > 300 && gap < 1000, qPrintable(QString::number(gap)));
    }

    // The keep-alives still arrive but are no longer answered, so the link has to notice the
    // silence by itself while the socket stays open.
    m_controller->setKeepAliveEcho(false);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_connection->replies.last().value("connected") == QVariant(false), StationTest::c_eventuallyMs);
    // One reply for the connection and one for its loss. An order sent afterwards ends with an
    // error and no reply, instead of waiting for a link that is gone.
    QCOMPARE(m_connection->replies.size(), 2);
    const auto late = send(QStringLiteral("sendMid"), { { "mid_id", 40 } });
    QTRY_VERIFY_WITH_TIMEOUT(late->ended(), StationTest::c_eventuallyMs);
    QVERIFY(!late->errors.isEmpty());
    QVERIFY(late->replies.isEmpty());
    // The added entry makes cleanup() skip its stop and both of its waits.
    m_connection->errors.append(0); // nothing left to disconnect
}

void TestPDriverOpenProtocol::listeningsShareTheSubscriptionOfTheLink_data()
{
    QTest::addColumn<bool>("heldAlready");
    QTest::newRow("the first listening makes it") << false;
    // A controller that still holds one (made before, by this connection) answers error 09.
    QTest::newRow("the controller holds it already") << true;
}

void TestPDriverOpenProtocol::listeningsShareTheSubscriptionOfTheLink()
{
    QFETCH(bool, heldAlready);
    // With this set the controller accepts MID 0060 without a script, as the first row shows. The
    // second row scripts error 09 for it: "006009" is MID 0060 refused with 09.
    m_controller->setSubscriptionsHeld(true);
    if (heldAlready)
        m_controller->script(60, { OpenProtocolController::frame(4, "006009") });
    m_controller->clearFrames();
    LogCapture log;

    // Two spindles of one tool listen on the one connection.
    const auto first = subscribe();
    const auto second = subscribe({ { "spindle_Id", 2 } });
    for (const auto &listening : { first, second }) {
        QCOMPARE(listening->replies.size(), 1);
        QCOMPARE(listening->replies.first().value("is_subscripted"), QVariant(true));
    }
    QCOMPARE(m_controller->framesOf(60).size(), 1);
    // Error 09 has to count as success all the way: the orders report a subscription, and no
    // rejection is logged.
    QCOMPARE(log.count(QStringLiteral("ERROR: Open Protocol subscription request rejected")), 0);

    // Each hears its own spindle's results.
    m_controller->push(OpenProtocolController::frame(61, nextResult("002000").mid(20), 1, 2));
    QTRY_COMPARE_WITH_TIMEOUT(second->replies.size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(second->replies.last().value("parameters").toMap().value("15").toByteArray(), QByteArray("002000"));
    m_controller->push(c_mid0061);
    QTRY_COMPARE_WITH_TIMEOUT(first->replies.size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(first->replies.last().value("parameters").toMap().value("15").toByteArray(), QByteArray("001234"));
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(62).size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(second->replies.size(), 2);

    // The first one's end leaves the controller subscribed for the second.
    QVERIFY(stop(*first) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(first->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
    QCOMPARE(m_controller->framesOf(63).size(), 0);
    m_controller->push(OpenProtocolController::frame(61, nextResult("002500").mid(20), 1, 2));
    QTRY_COMPARE_WITH_TIMEOUT(second->replies.size(), 3, StationTest::c_eventuallyMs);

    // The last one's end unsubscribes, once.
    QVERIFY(stop(*second) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(second->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
    QCOMPARE(m_controller->framesOf(63).size(), 1);
    // In the other row the subscription was answered by the script and not made by the simulator,
    // so its state is checked in this row alone.
    if (!heldAlready)
        QVERIFY(!m_controller->isSubscribed());
    m_controller->setSubscriptionsHeld(false);
}

void TestPDriverOpenProtocol::equalResultsStayTwoResults()
{
    m_controller->setSubscriptionsHeld(true);
    m_controller->clearFrames();
    const auto listening = subscribe();
    QCOMPARE(listening->replies.value(0).value("is_subscripted"), QVariant(true));
    // A controller may send two tightenings alike, to the last byte.
    m_controller->push(c_mid0061);
    m_controller->push(c_mid0061);
    // The first reply and two results. An order skips a result equal to its last, so two frames
    // with the same bytes would count as one if nothing else told them apart.
    QTRY_COMPARE_WITH_TIMEOUT(listening->replies.size(), 3, StationTest::c_eventuallyMs);
    const QVariantMap first = listening->replies.at(1).value("parameters").toMap();
    const QVariantMap second = listening->replies.at(2).value("parameters").toMap();
    QCOMPARE(first.value("15"), second.value("15"));
    // receptionNo is what differs: both maps carry the torque 001234, and the number rises from
    // the first result to the second.
    QVERIFY(first.value("receptionNo").toULongLong() < second.value("receptionNo").toULongLong());
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(62).size(), 2, StationTest::c_eventuallyMs);
    QVERIFY(stop(*listening) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(listening->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
    m_controller->setSubscriptionsHeld(false);
}

void TestPDriverOpenProtocol::framesThatDoNotFitTheirLayoutAreRefused()
{
    m_controller->setSubscriptionsHeld(true);
    // Reads as a count of 03 followed by the entries xx, 05 and 07. One bad entry spoils the whole
    // list: the reply keeps response_id 31 but hands over the eight bytes under "unreadable", with
    // no entry taken from them.
    m_controller->script(30, { OpenProtocolController::frame(31, "03xx0507") });
    m_controller->clearFrames();
    LogCapture log;

    // A list whose entries are no numbers is no list of programs.
    const QVariantMap list = ask(QStringLiteral("sendMid"), { { "mid_id", 30 } });
    QCOMPARE(list.value("response_id"), QVariant(31));
    QCOMPARE(list.value("parameters").toMap(), (QVariantMap { { "unreadable", QByteArray("03xx0507") } }));
    QVERIFY(log.contains(QStringLiteral("does not fit the layout of that MID and is refused")));

    // A result of 37 bytes holds no torque nor angle: none is read from it, and it is acknowledged.
    const auto listening = subscribe();
    // 17 bytes of data behind a new 20-byte header make 37. The header states that length
    // correctly, so the frame itself is whole and what fails is the layout of the result.
    const QByteArray cut = OpenProtocolController::frame(61, c_mid0061.mid(20, 17), 1, 1);
    QCOMPARE(cut.size(), 37);
    m_controller->push(cut);
    QTRY_COMPARE_WITH_TIMEOUT(listening->replies.size(), 2, StationTest::c_eventuallyMs);
    const QVariantMap refused = listening->replies.last().value("parameters").toMap();
    QCOMPARE(refused.value("unreadable").toByteArray(), cut.mid(20));
    QVERIFY(!refused.contains("15") && !refused.contains("9"));
    // A refused result is acknowledged like a good one, and the order hears of it with its raw
    // data.
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(62).size(), 1, StationTest::c_eventuallyMs);
    const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("result MID 0061 revision 1"));
    QCOMPARE(lines.size(), 1);
    // Logged with its bytes.
    QVERIFY2(lines.first().text.contains(QStringLiteral("00370061001")), qPrintable(lines.first().text));
    QVERIFY(stop(*listening) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(listening->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
    m_controller->setSubscriptionsHeld(false);
}

void TestPDriverOpenProtocol::aControllerThatGoesIsReachedAgain_data()
{
    QTest::addColumn<QString>("away");
    // A controller that restarts: its port refuses connections for a while.
    QTest::newRow("down") << QStringLiteral("down");
    // One that takes no revision of the communication start for a while.
    QTest::newRow("refusing every revision") << QStringLiteral("refusing");
}

void TestPDriverOpenProtocol::aControllerThatGoesIsReachedAgain()
{
    QFETCH(QString, away);
    // Retries every 200 ms, so that several attempts and the reconnection fit into the time-outs.
    // It is set before the new "connect".
    const StationTimings::Override quickRetry { { OpenProtocolDriver::Timings::linkRetry, 200 } };
    // A controller of its own, on a port it can take again.
    QVERIFY(stop(*m_connection) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_connection->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
    // The port is chosen beforehand because the same one is needed twice: the driver keeps trying
    // the address of its order, and a controller restarted elsewhere would not be found.
    const quint16 port = StationTest::freeStationPort();
    QVERIFY(port != 0);
    m_controller = std::make_unique<OpenProtocolController>();
    QVERIFY(m_controller->start(port));
    m_controller->setSubscriptionsHeld(true);
    m_connection = send(QStringLiteral("connect"), { { "host", "127.0.0.1" }, { "port", port } }, true);
    QTRY_VERIFY_WITH_TIMEOUT(!m_connection->replies.isEmpty(), StationTest::c_eventuallyMs);
    QCOMPARE(m_connection->replies.first().value("connected"), QVariant(true));
    const auto listening = subscribe();
    QCOMPARE(listening->replies.value(0).value("is_subscripted"), QVariant(true));

    if (away == QLatin1String("down")) {
        m_controller->stop();
    } else {
        // The accepted revisions change before the connection is closed; the other way round, a
        // quick retry could still get through. With just 99 accepted, the driver can connect but
        // its communication start is refused.
        m_controller->setStartRevisions({ 99 });
        m_controller->closeClient();
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        m_connection->replies.last().value("connected") == QVariant(false), StationTest::c_eventuallyMs);

    // Asked again and again while it is away.
    const int accepted = m_controller->acceptedClients();
    if (away == QLatin1String("refusing")) {
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->acceptedClients() >= accepted + 2, StationTest::c_eventuallyMs);
        m_controller->setStartRevisions({});
    } else {
        m_controller->clearFrames();
        QVERIFY(m_controller->start(port));
    }
    // The new link is reported as a further reply on the same "connect" order, which has stayed
    // open through the outage without an error.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_connection->replies.last().value("connected") == QVariant(true), StationTest::c_eventuallyMs);
    QVERIFY(m_connection->errors.isEmpty());

    // The new link holds no subscription: the next listening makes it again, and both hear.
    m_controller->clearFrames();
    const auto again = subscribe();
    QCOMPARE(again->replies.value(0).value("is_subscripted"), QVariant(true));
    QCOMPARE(m_controller->framesOf(60).size(), 1);
    // The older order was never renewed, yet gets its second reply here: it shares whatever
    // subscription the link holds, including one made by a later order.
    QVERIFY(m_controller->pushSubscribed(c_mid0061));
    QTRY_COMPARE_WITH_TIMEOUT(again->replies.size(), 2, StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(listening->replies.size(), 2, StationTest::c_eventuallyMs);
    QVERIFY(stop(*listening) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(listening->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
    // The later order still listens, so the end of the older one must not unsubscribe.
    QCOMPARE(m_controller->framesOf(63).size(), 0);
    QVERIFY(stop(*again) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(again->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
}

// The class with Q_OBJECT stands in a source file, so its generated meta-object code is included
// at the end, behind the definition it needs; without it the test slots would not be found.
QTEST_MAIN(TestPDriverOpenProtocol)
#include "tst_p_driver_open_protocol.moc"
