/*
 * Plays the controller's side for the positioning tool: the bench collects the instructions a tool
 * sends, the tests answer them, and the caller's replies are checked at the end. Two tools are
 * made once in initTestCase() and shared by the tests, m_tool with axes X and Z and m_onDriver
 * with a driver; the table for "init" makes further ones. Before each test the bench joins the bus
 * of m_tool and forgets earlier instructions, so index 0 is the first one of that test. A test for
 * another tool has to join that tool's bus itself.
 */
#include "positioning_bench.h"

#include <plugins_management/plugin/d_element.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/log_capture.h>

#include <QThread>
#include <QtTest>

using namespace PositioningTest;
using StationTest::Exchange;
using StationTest::LogCapture;

namespace {

const QVariantMap c_done { { "doneOk", true } };
const QVariantMap c_refused { { "doneOk", false } };
// What lets "init" go on is the outer key "deviceInformation". The fields inside are not required,
// as the row with nothing but "httpPort" shows.
const QVariantMap c_information { { "deviceInformation",
    QVariantMap { { "ipAdress", "127.0.0.1" }, { "httpPort", 8080 }, { "serialNumber", "S1" }, { "softwareVersion", "1.0" } } } };

} // namespace

/*
 * The positioning tool's identity, its worker, the arm initialisation it
 * runs on "init" and the value pass-through of "setValue": what reaches the
 * controller, in which order, and what the caller gets for each answer.
 */
class TestPositioningCommands : public QObject
{
    Q_OBJECT

private:
    //! Runs "init" with \a parameters on \a tool, answering the controller with \a answers in turn; the instructions it got.
    QList<Sent> runInit(const QUuid &tool, const QVariantMap &parameters, const QVariantList &answers,
        QSharedPointer<Exchange> &exchange);
    QObject *workerOf(const QUuid &tool);

    Bench m_bench;
    QUuid m_tool;
    QUuid m_onDriver;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theToolHasItsIdentityAndCommands();
    void eachInstanceHasItsWorkerOnItsOwnThread();
    void commandsOfOtherToolsAreUnknown_data();
    void commandsOfOtherToolsAreUnknown();

    void initConfiguresTheArmStepByStep_data();
    void initConfiguresTheArmStepByStep();
    void initStopsAtTheFirstRefusal_data();
    void initStopsAtTheFirstRefusal();
    void aSecondDeviceInformationChangesNothing();
    void aSilentControllerEndsInitUndone();

    void setValuePassesTheValueToTheDriver_data();
    void setValuePassesTheValueToTheDriver();
    void setValueWithoutDriverIsAnsweredAtOnce();
};

// Joins the bus of the given tool, since init() joined that of m_tool, and clears the list so that
// the result starts with this run's first instruction. The exchange comes back through the last
// parameter because the caller still has to read the replies from it.
QList<Sent> TestPositioningCommands::runInit(
    const QUuid &tool, const QVariantMap &parameters, const QVariantList &answers, QSharedPointer<Exchange> &exchange)
{
    m_bench.joinBus(tool);
    m_bench.clearSent();
    QList<QVariantMap> maps;
    for (const QVariant &answer : answers)
        maps.append(answer.toMap());
    return m_bench.runStepByStep("init", parameters, maps, exchange);
}

// The tool lives on another thread, so the call is queued there and this thread blocks until it
// returns; on the tool's own thread it would deadlock. If the method cannot be invoked, the result
// stays null and the caller's check fails.
QObject *TestPositioningCommands::workerOf(const QUuid &tool)
{
    QObject *worker = nullptr;
    DAbstractPlugin *instance = m_bench.instance(tool);
    QMetaObject::invokeMethod(instance, "loadPointsWorker", Qt::BlockingQueuedConnection, Q_RETURN_ARG(QObject *, worker));
    return worker;
}

void TestPositioningCommands::initTestCase()
{
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool(armXZ("linear"));
    QVERIFY(!m_tool.isNull());
    m_onDriver = m_bench.addTool({ { "name", "Arm on a driver" } }, "driver");
    QVERIFY(!m_onDriver.isNull());
}

void TestPositioningCommands::init()
{
    QVERIFY(m_bench.joinBus(m_tool));
    m_bench.clearSent();
}

void TestPositioningCommands::cleanup()
{
    // Every command has answered: none may leave its order open.
    QVERIFY(m_bench.noOpenOrder(m_tool));
    QVERIFY(m_bench.noOpenOrder(m_onDriver));
}

void TestPositioningCommands::theToolHasItsIdentityAndCommands()
{
    DAbstractPlugin *tool = m_bench.instance(m_tool);
    QVERIFY(tool);
    QCOMPARE(tool->pluginUuid(), c_pluginId);
    QCOMPARE(tool->pluginName(), QStringLiteral("Plugin Tool positioning"));
    QCOMPARE(int(tool->pluginType()), int(IPlugin::Tool));
    QCOMPARE(tool->pluginVersion(), Q_UINT64_C(0x0001000000000000));
    QCOMPARE(QByteArray(tool->pluginSubTypeName()), QByteArray("positioning"));
    const QVariant toolType = tool->getProperty(QStringLiteral("toolType"));
    // The type is checked apart from the value because toInt() would also accept the text "1".
    QCOMPARE(toolType.userType(), int(QMetaType::Int));
    QCOMPARE(toolType.toInt(), 1);
    QCOMPARE(tool->getProperty(QStringLiteral("typeName")), QVariant(QStringLiteral("positioning")));
    const QStringList commands { "addPoint", "deletePoint", "editPoint", "getPointState", "init", "loadPoints",
        "pollPointState", "resetPoints", "savePoints", "setOffset", "setTarget", "setValue", "startPointAuto",
        "stopPointAuto" };
    // Compared unsorted, so commandNames() has to be in alphabetical order. The list published by
    // the element is sorted first, and its order does not count.
    QCOMPARE(tool->commandNames(), commands);
    QStringList published = m_bench.manager().manager()->getElement(m_tool)->pluginCommandList();
    published.sort();
    QCOMPARE(published, commands);
}

void TestPositioningCommands::eachInstanceHasItsWorkerOnItsOwnThread()
{
    QList<QThread *> threads;
    for (const QUuid &id : { m_tool, m_onDriver }) {
        DAbstractPlugin *tool = m_bench.instance(id);
        QObject *worker = workerOf(id);
        QVERIFY(worker);
        // Just the beginning is compared, so the worker's name may go on after it. It starts with
        // the tool's own name, which differs between the two instances.
        QVERIFY2(worker->objectName().startsWith(tool->objectName() + QStringLiteral("_HttpLoadPointsWorker")),
            qPrintable(worker->objectName()));
        QVERIFY(worker->thread() != tool->thread());
        QVERIFY(worker->thread() != QThread::currentThread());
        QVERIFY(worker->thread()->isRunning());
        // Catches two tools sharing one worker thread, which the checks against the tool's and the
        // test's thread would let through.
        QVERIFY(!threads.contains(worker->thread()));
        threads.append(worker->thread());
    }
    QVERIFY(m_bench.instance(m_tool)->objectName() != m_bench.instance(m_onDriver)->objectName());
}

void TestPositioningCommands::commandsOfOtherToolsAreUnknown_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command : { "connect", "disconnect", "startTightening", "setBit" })
        QTest::newRow(command) << command;
}

void TestPositioningCommands::commandsOfOtherToolsAreUnknown()
{
    QFETCH(QString, command);
    // Drops errors left by earlier tests, since exactly one is expected below.
    m_bench.relay().clear();
    const auto exchange = m_bench.send(command, {});
    QTRY_VERIFY_WITH_TIMEOUT(exchange->ended(), StationTest::c_eventuallyMs);
    QList<int> codes;
    for (const StationTest::BusMessage &error : m_bench.relay().received(IMessenger::Error)) {
        // The relay may hold errors from other senders; those of the tool under test are the ones
        // that count.
        if (error.src == m_tool)
            codes.append(error.body.value("errorCode").toInt());
    }
    QCOMPARE(codes, QList<int>({ int(IMessenger::CeUnknownCommand) }));
    QCOMPARE(m_bench.settled().size(), 0);
}

void TestPositioningCommands::initConfiguresTheArmStepByStep_data()
{
    QTest::addColumn<QVariantMap>("arm");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("information");
    QTest::addColumn<QVariantList>("axes");

    // "axis x" and "Spindle" are both declared and wired, yet must not change the axes value:
    // names are matched exactly, including case.
    const QVariantMap allFour { { "name", "Arm" },
        { "channels",
            QVariantMap { { "Axis X", QVariantMap {} }, { "Axis Y", QVariantMap {} }, { "Axis Z", QVariantMap {} },
                { "Axis A", QVariantMap {} }, { "axis x", QVariantMap {} }, { "Spindle", QVariantMap {} } } },
        { "links",
            links({ { "E1", "Axis X" }, { "E2", "Axis Y" }, { "E3", "Axis Z" }, { "E4", "Axis A" }, { "E5", "axis x" },
                { "E6", "Spindle" } }) },
        { "parameters", QVariantMap { { "armType", "articulated" } } } };
    // The fourth number follows the axes as one bit for each would: X and Z give 1 + 4 = 5, all
    // four 1 + 2 + 4 + 8 = 15, none 0. The fifth is the arm type: 1 cartesian, 2 linear, 3
    // articulated, 0 for none or an unknown one.
    QTest::newRow("linear, X and Z") << armXZ("linear") << QVariantMap {} << c_information
                                     << QVariantList { 6, 0, 0, 5, 2 };
    QTest::newRow("Linear is no arm type") << armXZ("Linear") << QVariantMap {} << c_information
                                           << QVariantList { 6, 0, 0, 5, 0 };
    // The element says linear, which would give 2; the type in the instruction wins and gives 1.
    QTest::newRow("the instruction's arm type first") << armXZ("linear") << QVariantMap { { "armType", "cartesian" } }
                                                      << c_information << QVariantList { 6, 0, 0, 5, 1 };
    QTest::newRow("four axes, other keys ignored") << allFour << QVariantMap {} << c_information
                                                   << QVariantList { 6, 0, 0, 15, 3 };
    QTest::newRow("no channels, absolute") << QVariantMap { { "name", "Bare arm" } } << QVariantMap {} << c_information
                                           << QVariantList { 6, 0, 0, 0, 0 };
    QTest::newRow("information without address")
        << armXZ() << QVariantMap {} << QVariantMap { { "deviceInformation", QVariantMap { { "httpPort", 80 } } } }
        << QVariantList { 6, 0, 0, 5, 0 };
}

void TestPositioningCommands::initConfiguresTheArmStepByStep()
{
    QFETCH(QVariantMap, arm);
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, information);
    QFETCH(QVariantList, axes);
    // The arm's description is handed over when a tool is added, so each row needs a tool of its
    // own.
    const QUuid tool = m_bench.addTool(arm);
    QVERIFY(!tool.isNull());
    QSharedPointer<Exchange> exchange;
    const QList<Sent> sent = runInit(tool, parameters, { information, c_done, c_done, c_done }, exchange);
    QCOMPARE(sent.size(), 4);
    // No row gives a "replyTimeout", so each step gets the command's own 4000 ms.
    for (const Sent &instruction : sent)
        QCOMPARE(instruction.replyTimeout, 4000);
    QCOMPARE(sent.at(0).name, QStringLiteral("getInfo"));
    QCOMPARE(sent.at(0).parameters, QVariantMap());
    for (int step = 1; step < 4; ++step)
        QCOMPARE(sent.at(step).name, QStringLiteral("setValues"));
    QCOMPARE(sent.at(1).parameters, (QVariantMap { { "channel", "volatileMemoryFlag" }, { "values", 0 } }));
    // A plain number, not a list of one.
    QCOMPARE(sent.at(1).parameters.value("values").userType(), int(QMetaType::Int));
    QCOMPARE(sent.at(2).parameters, (QVariantMap { { "channel", "axesRegister" }, { "values", axes } }));
    // Here a single value does go out as a list of one, unlike the flag two steps earlier.
    QCOMPARE(sent.at(3).parameters, (QVariantMap { { "channel", "cmdRegister" }, { "values", QVariantList { 16 } } }));
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(true));
    QVERIFY(m_bench.noOpenOrder(tool));
}

void TestPositioningCommands::initStopsAtTheFirstRefusal_data()
{
    QTest::addColumn<QVariantList>("answers");
    QTest::addColumn<int>("sentCount");
    // The count equals the number of answers: the last one is the refusal, and no instruction may
    // follow it. Here the answer has data but no "deviceInformation", which counts as a refusal.
    QTest::newRow("no device information") << QVariantList { QVariantMap { { "serialNumber", "S1" } } } << 1;
    QTest::newRow("flag refused") << QVariantList { c_information, c_refused } << 2;
    QTest::newRow("axes refused") << QVariantList { c_information, c_done, c_refused } << 3;
    QTest::newRow("command register refused") << QVariantList { c_information, c_done, c_done, c_refused } << 4;
    // A missing "doneOk" must count as a refusal, also on the last step, where nothing further
    // would reveal it.
    QTest::newRow("command register without doneOk") << QVariantList { c_information, c_done, c_done, QVariantMap {} } << 4;
}

void TestPositioningCommands::initStopsAtTheFirstRefusal()
{
    QFETCH(QVariantList, answers);
    QFETCH(int, sentCount);
    QSharedPointer<Exchange> exchange;
    const QList<Sent> sent = runInit(m_tool, {}, answers, exchange);
    QCOMPARE(sent.size(), sentCount);
    const QVariantMap last = finalReply(exchange);
    QCOMPARE(last.value("doneOk"), QVariant(false));
    // Interim replies are checked too: none may report success before the refusal comes.
    for (const QVariantMap &reply : qAsConst(exchange->replies))
        QVERIFY(!reply.value("doneOk").toBool());
}

void TestPositioningCommands::aSecondDeviceInformationChangesNothing()
{
    const auto exchange = m_bench.send("init", {});
    const Sent getInfo = m_bench.sentAt(0);
    // Accepting the order by hand gives its number, so that two replies can be sent on it.
    const qulonglong order = m_bench.accept(getInfo);
    m_bench.reply(m_tool, order, c_information);
    // If this reply moved the sequence on again, the flag would be written twice: there would be
    // more than four instructions, or another channel at index 3.
    m_bench.reply(m_tool, order, c_information);
    m_bench.answer(m_bench.sentAt(1), c_done);
    m_bench.answer(m_bench.sentAt(2), c_done);
    m_bench.answer(m_bench.sentAt(3), c_done);
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(true));
    const QList<Sent> sent = m_bench.settled();
    QCOMPARE(sent.size(), 4);
    QCOMPARE(sent.at(1).parameters.value("channel"), QVariant("volatileMemoryFlag"));
    QCOMPARE(sent.at(3).parameters.value("channel"), QVariant("cmdRegister"));
}

// Nobody answers "getInfo" here. With 2000 ms from the caller the step gets 1800 ms, which leaves
// the tool 200 ms to report the failure before the caller's own time runs out.
void TestPositioningCommands::aSilentControllerEndsInitUndone()
{
    const auto exchange = m_bench.send("init", { { "replyTimeout", 2000 } });
    const Sent getInfo = m_bench.sentAt(0);
    // 0.9 of the caller's own time-out, below the command's 4000 ms.
    QCOMPARE(getInfo.replyTimeout, 1800);
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(false));
    QCOMPARE(m_bench.settled().size(), 1);
}

void TestPositioningCommands::setValuePassesTheValueToTheDriver_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("channel c1, value 1") << QVariantMap { { "channel", "c1" }, { "value", 1 } };
    QTest::newRow("text and list as they came") << QVariantMap { { "channel", "c2" }, { "value", QVariantList { 1, 2 } } };
    // Both keys are still sent, each with an invalid value, so the driver can rely on finding
    // them.
    QTest::newRow("nothing given") << QVariantMap {};
}

void TestPositioningCommands::setValuePassesTheValueToTheDriver()
{
    QFETCH(QVariantMap, parameters);
    // init() joined the bus of m_tool; without this the command would not go to the tool that has
    // a driver.
    QVERIFY(m_bench.joinBus(m_onDriver));
    const auto exchange = m_bench.send("setValue", parameters);
    const Sent sent = m_bench.sentAt(0);
    QCOMPARE(sent.name, QStringLiteral("coilsRegister"));
    QCOMPARE(sent.replyTimeout, 4000);
    // keys() of a QVariantMap comes sorted, so this fixed order is enough to show that nothing
    // else is passed on.
    QCOMPARE(sent.parameters.keys(), (QStringList { "channel", "value" }));
    QCOMPARE(sent.parameters.value("channel"), parameters.value("channel"));
    QCOMPARE(sent.parameters.value("value"), parameters.value("value"));
    m_bench.answer(sent, c_done);
    QTRY_VERIFY_WITH_TIMEOUT(exchange->ended(), StationTest::c_eventuallyMs);
    QCOMPARE(m_bench.settled().size(), 1);
}

// m_tool was added without a driver. The caller must get a refusal instead of waiting for a reply
// nobody will give, the log has to name the reason, and no instruction may go out.
void TestPositioningCommands::setValueWithoutDriverIsAnsweredAtOnce()
{
    LogCapture log;
    const auto exchange = m_bench.send("setValue", { { "channel", "c1" }, { "value", 1 } });
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(false));
    QCOMPARE(log.count("ERROR: setValue: no element in the role driver to pass the value to"), 1);
    QCOMPARE(m_bench.settled().size(), 0);
}

QTEST_MAIN(TestPositioningCommands)
#include "tst_positioning_commands.moc"
