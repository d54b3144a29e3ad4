/*
 * Sends single commands through a shared bench whose controller is scripted, then compares the
 * captured instructions and the caller's final reply with expected values. The two tools are
 * created once in initTestCase and reused. Before each row init joins the linear arm's tool to the
 * bus, and tests that need the cartesian arm join it themselves. Tests with a fixed list of
 * answers go through run; those that expect nothing to be sent, or no answer to come, work on the
 * bench directly. After each row cleanup checks that neither tool holds an open order.
 */
#include "positioning_bench.h"

#include <test_support/log_capture.h>

#include <QtTest>

using namespace PositioningTest;
using StationTest::Exchange;
using StationTest::LogCapture;

namespace {

// Used both as the controller's scripted answer and as the expected reply. Where a test compares
// the whole map, an extra key in the reply fails it too; a test that reads only value("doneOk")
// lets other keys pass.
const QVariantMap c_done { { "doneOk", true } };
const QVariantMap c_refused { { "doneOk", false } };
const QString c_invalidId = QStringLiteral("ERROR: invalid tessaro id, the id must be between 1 and 249");
// The expected log text joins this folder with the start of a file name, such as
// "d_cmd_getPointState", so it ties the message to the command's own source without fixing the
// extension.
const QString c_sourceFolder = QStringLiteral("plugins/p_tool_velmar_positioning/source/");

// Expected parameters of a write. They are compared as a whole map, so an additional key in the
// instruction fails the test. The values may be one number or a list, and the two do not compare
// equal.
QVariantMap write(const QString &channel, const QVariant &values)
{
    return { { "channel", channel }, { "values", values } };
}

// Builds a reading in which only the two ends matter. nineteen(12, 1) gives 12, 101, 102 and so on
// up to 117, then 1: the id at index 0 and the state at index 18. The filler is unlike either end,
// so a value taken from a wrong index shows in the result.
QVariantList nineteen(int first, int last)
{
    QVariantList values { first };
    for (int i = 1; i < 18; ++i)
        values.append(100 + i);
    values.append(last);
    return values;
}

} // namespace

/*
 * The positioning tool's one-shot commands on the controller's memory and
 * target ("setTarget", "getPointState", "resetPoints", "editPoint",
 * "deletePoint", "setOffset", "savePoints") above a scripted controller:
 * each write and read, its order and time-out, what the caller gets for
 * each answer, and the refusals answered before anything is sent.
 */
class TestPositioningEditing : public QObject
{
    Q_OBJECT

private:
    //! Sends \a command and answers its instructions with \a answers in turn; the instructions the controller got.
    QList<Sent> run(const QString &command, const QVariantMap &parameters, const QList<QVariantMap> &answers,
        QSharedPointer<Exchange> &exchange);

    // Shared by every test and row, so whatever a row leaves behind is seen by the next one; init
    // and cleanup guard against that.
    Bench m_bench;
    QUuid m_tool;
    // Its encoders are linked to X and Y, while Axis Z is a channel without a link. The
    // resetPoints tests use it because the values that command writes to the axes depend on the
    // arm.
    QUuid m_cartesianXY;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setTargetClearsTheTargetFirst_data();
    void setTargetClearsTheTargetFirst();
    void aRefusedTargetGivesNoDoneOk();
    void getPointStateReadsTheChannelOfItsMode_data();
    void getPointStateReadsTheChannelOfItsMode();
    void aMalformedPointStateSetsNoResult_data();
    void aMalformedPointStateSetsNoResult();

    void resetPointsWritesTheAxesOnceTheMemoryModeIsTaken_data();
    void resetPointsWritesTheAxesOnceTheMemoryModeIsTaken();
    void aRefusedMemoryModeWritesNoAxes();
    void editPointWritesTheNewTolerances_data();
    void editPointWritesTheNewTolerances();
    void deletePointWritesTheCommandBlock_data();
    void deletePointWritesTheCommandBlock();
    void pointIdsOutsideOneToTwoThousandAreRefused_data();
    void pointIdsOutsideOneToTwoThousandAreRefused();
    void setOffsetWritesItsCommandCode_data();
    void setOffsetWritesItsCommandCode();
    void savePointsReportsTheControllersAnswer_data();
    void savePointsReportsTheControllersAnswer();
    void aSilentControllerEndsTheCommandUndone();
};

// The instructions are the return value, so the exchange comes back through the last parameter.
// Callers pass an empty pointer and look at it only after the call.
QList<Sent> TestPositioningEditing::run(const QString &command, const QVariantMap &parameters,
    const QList<QVariantMap> &answers, QSharedPointer<Exchange> &exchange)
{
    return m_bench.runStepByStep(command, parameters, answers, exchange);
}

void TestPositioningEditing::initTestCase()
{
    // The bench has to run before tools can be added to it. A failure in this function makes Qt
    // Test skip all the tests.
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool(armXZ("linear"));
    QVERIFY(!m_tool.isNull());
    m_cartesianXY = m_bench.addTool({ { "name", "Cartesian arm" },
        { "channels", QVariantMap { { "Axis X", QVariantMap {} }, { "Axis Y", QVariantMap {} }, { "Axis Z", QVariantMap {} } } },
        { "links", links({ { "ENC1", "Axis X" }, { "ENC2", "Axis Y" } }) },
        { "parameters", QVariantMap { { "armType", "cartesian" } } } });
    QVERIFY(!m_cartesianXY.isNull());
}

void TestPositioningEditing::init()
{
    QVERIFY(m_bench.joinBus(m_tool));
    // Cleared after the join, so that the counts and sentAt(0) start with the test's own command
    // and not with instructions recorded earlier.
    m_bench.clearSent();
}

void TestPositioningEditing::cleanup()
{
    // One-shot commands: none leaves its order open.
    QVERIFY(m_bench.noOpenOrder(m_tool));
    // Both tools are checked whichever one the row used, because an order left open on either
    // would reach into the following rows.
    QVERIFY(m_bench.noOpenOrder(m_cartesianXY));
}

void TestPositioningEditing::setTargetClearsTheTargetFirst_data()
{
    QTest::addColumn<QVariant>("targetId");
    QTest::addColumn<QVariantList>("written");
    QTest::newRow("12") << QVariant(12) << QVariantList { 0, 12 };
    // For id 0 the clearing write already leaves the wanted value, so the command ends after one
    // instruction.
    QTest::newRow("0: no target") << QVariant(0) << QVariantList { 0 };
    // 65537 is 65536 + 1, so 1 is what remains in 16 bits. The number must be cut down before it
    // is written, not refused.
    QTest::newRow("65537: low 16 bits") << QVariant(65537) << QVariantList { 0, 1 };
    // An invalid QVariant stands for a key left out of the parameters altogether. The command then
    // behaves as with id 0.
    QTest::newRow("absent") << QVariant() << QVariantList { 0 };
}

void TestPositioningEditing::setTargetClearsTheTargetFirst()
{
    QFETCH(QVariant, targetId);
    QFETCH(QVariantList, written);
    QVariantMap parameters;
    if (targetId.isValid())
        parameters.insert("targetId", targetId);
    // The clearing's answer is not looked at: a refusal does not keep the target from being written.
    QList<QVariantMap> answers { written.size() == 2 ? c_refused : c_done };
    if (written.size() == 2)
        answers.append(c_done);
    QSharedPointer<Exchange> exchange;
    const QList<Sent> sent = run("setTarget", parameters, answers, exchange);
    // Checked before the loop, so that a missing or surplus write is reported as such and
    // written.at(i) stays within its list.
    QCOMPARE(sent.size(), written.size());
    for (int i = 0; i < sent.size(); ++i) {
        QCOMPARE(sent.at(i).name, QStringLiteral("setValues"));
        QCOMPARE(sent.at(i).replyTimeout, 4000);
        QCOMPARE(sent.at(i).parameters, write("singlePointId", written.at(i)));
        // QVariant equality can hold between different numeric types, so the comparison above does
        // not prove the type. This line does.
        QCOMPARE(sent.at(i).parameters.value("values").userType(), int(QMetaType::Int));
    }
    QCOMPARE(finalReply(exchange), c_done);
}

// The counterpart of the ignored clearing answer: here the clearing is taken and the second write,
// the target itself, is refused. The caller then gets a reply without the key, not one with false,
// so it has to treat an absent doneOk as failure.
void TestPositioningEditing::aRefusedTargetGivesNoDoneOk()
{
    QSharedPointer<Exchange> exchange;
    QCOMPARE(run("setTarget", { { "targetId", 12 } }, { c_done, c_refused }, exchange).size(), 2);
    QVERIFY(!finalReply(exchange).contains("doneOk"));
}

// Two layouts are covered. Without a mode, or with mode 0, the reading is a pair of id and state.
// With mode 1, 2 or true it is a block of nineteen with the id first and the state last, so
// nineteen(4, 2) must give point 4 in state 2.
void TestPositioningEditing::getPointStateReadsTheChannelOfItsMode_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QVariantList>("reading");
    QTest::addColumn<QVariantMap>("results");
    QTest::newRow("mode 0: all points") << QVariantMap { { "mode", 0 } } << "pointStateRegisters" << QVariantList { 3, 2 }
                                        << QVariantMap { { "pointId", 3 }, { "pointState", 2 } };
    QTest::newRow("no mode") << QVariantMap {} << "pointStateRegisters" << QVariantList { 9, 0 }
                             << QVariantMap { { "pointId", 9 }, { "pointState", 0 } };
    QTest::newRow("mode 1: single point") << QVariantMap { { "mode", 1 } } << "allPointId" << nineteen(12, 1)
                                          << QVariantMap { { "pointId", 12 }, { "pointState", 1 } };
    QTest::newRow("mode 2, as mode 1") << QVariantMap { { "mode", 2 } } << "allPointId" << nineteen(4, 2)
                                       << QVariantMap { { "pointId", 4 }, { "pointState", 2 } };
    QTest::newRow("mode true") << QVariantMap { { "mode", true } } << "allPointId" << nineteen(5, 0)
                               << QVariantMap { { "pointId", 5 }, { "pointState", 0 } };
}

void TestPositioningEditing::getPointStateReadsTheChannelOfItsMode()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, channel);
    QFETCH(QVariantList, reading);
    QFETCH(QVariantMap, results);
    QSharedPointer<Exchange> exchange;
    const QList<Sent> sent = run("getPointState", parameters, { { { "values", reading } } }, exchange);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().name, QStringLiteral("getValues"));
    QCOMPARE(sent.first().replyTimeout, 4000);
    QCOMPARE(sent.first().parameters, (QVariantMap { { "channel", channel } }));
    // The whole map is compared: success is told by the id and the state themselves, with no
    // doneOk beside them.
    QCOMPARE(finalReply(exchange), results);
}

// The first two rows swap the layouts: a pair is valid in mode 0 but too short for mode 1, and
// nineteen values are the reverse. The expected texts must match the log letter for letter.
// "[3,101" is the beginning of the printed list, because nineteen(3, 2) starts with 3 and 101.
void TestPositioningEditing::aMalformedPointStateSetsNoResult_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariantMap>("reading");
    QTest::addColumn<QString>("error");
    QTest::newRow("two values in mode 1") << 1 << QVariantMap { { "values", QVariantList { 3, 2 } } }
                                          << "ERROR: DCmdGetPointState receiveSingleId recieved incorrect reply data size";
    QTest::newRow("nineteen values in mode 0") << 0 << QVariantMap { { "values", nineteen(3, 2) } }
                                               << "ERROR: Return data is not in the correct type [3,101";
    QTest::newRow("a map") << 0 << QVariantMap { { "values", QVariantMap { { "a", 1 } } } }
                           << "ERROR: Reply data format not managed";
    QTest::newRow("no values") << 1 << QVariantMap { { "state", 2 } } << "ERROR: Invalid reply format";
}

void TestPositioningEditing::aMalformedPointStateSetsNoResult()
{
    QFETCH(int, mode);
    QFETCH(QVariantMap, reading);
    QFETCH(QString, error);
    // Has to exist before the command is sent, or the error line would be written before anything
    // captures it.
    LogCapture log;
    QSharedPointer<Exchange> exchange;
    QCOMPARE(run("getPointState", { { "mode", mode } }, { reading }, exchange).size(), 1);
    const QVariantMap reply = finalReply(exchange);
    QVERIFY(!reply.contains("pointId"));
    QVERIFY(!reply.contains("pointState"));
    const QList<LogCapture::Line> lines = log.linesContaining(error);
    // Exactly one line is wanted, so an error logged twice fails as well. The check also makes the
    // use of first() below valid.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QVERIFY(lines.first().text.contains(c_sourceFolder + "d_cmd_getPointState"));
}

// volatileMode counts as true when absent and is written as 1, while false is written as 0. In the
// last row the memory mode is taken and only the axes are refused, so both writes still go out and
// the refusal shows in the result.
void TestPositioningEditing::resetPointsWritesTheAxesOnceTheMemoryModeIsTaken_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("memoryMode");
    QTest::addColumn<QVariantMap>("axesAnswer");
    QTest::newRow("volatile by default") << QVariantMap {} << 1 << c_done;
    QTest::newRow("saved in flash") << QVariantMap { { "volatileMode", false } } << 0 << c_done;
    QTest::newRow("axes refused") << QVariantMap {} << 1 << c_refused;
}

void TestPositioningEditing::resetPointsWritesTheAxesOnceTheMemoryModeIsTaken()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, memoryMode);
    QFETCH(QVariantMap, axesAnswer);
    // init has already joined the linear arm's tool. run names no tool, so this join is what puts
    // the cartesian arm under test and leads to the axes 6, 0, 0, 3, 1.
    QVERIFY(m_bench.joinBus(m_cartesianXY));
    QSharedPointer<Exchange> exchange;
    const QList<Sent> sent = run("resetPoints", parameters, { c_done, axesAnswer }, exchange);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).parameters, write("volatileMemoryFlag", memoryMode));
    QCOMPARE(sent.at(0).parameters.value("values").userType(), int(QMetaType::Int));
    QCOMPARE(sent.at(1).parameters, write("axesRegister", QVariantList { 6, 0, 0, 3, 1 }));
    for (const Sent &instruction : sent)
        QCOMPARE(instruction.replyTimeout, 4000);
    // The axes' answer alone decides here, since the first write is answered as done in every row.
    QCOMPARE(finalReply(exchange).value("doneOk"), axesAnswer.value("doneOk"));
}

// Only one answer is scripted because no second instruction may follow: clearing the points under
// a memory mode the controller did not take would act on the wrong memory. Unlike a refused
// setTarget, the caller gets doneOk explicitly false.
void TestPositioningEditing::aRefusedMemoryModeWritesNoAxes()
{
    QVERIFY(m_bench.joinBus(m_cartesianXY));
    QSharedPointer<Exchange> exchange;
    QCOMPARE(run("resetPoints", {}, { c_refused }, exchange).size(), 1);
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(false));
}

// The list is the id, the four tolerances and a closing 3. Each tolerance falls back to 400 on its
// own: id 12 with only tolerance2 set to 35 gives 12, 400, 35, 400, 400, 3.
void TestPositioningEditing::editPointWritesTheNewTolerances_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantList>("values");
    QTest::newRow("defaults") << QVariantMap { { "id", 3 } } << QVariantList { 3, 400, 400, 400, 400, 3 };
    QTest::newRow("one tolerance") << QVariantMap { { "id", 12 }, { "tolerance2", 35 } }
                                   << QVariantList { 12, 400, 35, 400, 400, 3 };
    QTest::newRow("all four") << QVariantMap { { "id", 2000 }, { "tolerance1", 1 }, { "tolerance2", 2 }, { "tolerance3", 3 },
        { "tolerance4", 4 } } << QVariantList { 2000, 1, 2, 3, 4, 3 };
}

void TestPositioningEditing::editPointWritesTheNewTolerances()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantList, values);
    QSharedPointer<Exchange> exchange;
    const QList<Sent> sent = run("editPoint", parameters, { c_done }, exchange);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().replyTimeout, 4000);
    QCOMPARE(sent.first().parameters, write("cmdRegisters", values));
    // The command has no result: its caller learns only that the order ended.
    QVERIFY(StationTest::waitUntil([&] { return exchange->ended(); }));
    // Looked at once the exchange has ended, so no later reply can slip past the loop. qAsConst
    // keeps the range-for from detaching the shared list.
    for (const QVariantMap &reply : qAsConst(exchange->replies))
        QVERIFY(!reply.contains("doneOk"));
}

// The flag comes first, then the id, four zeros and a closing 4. The flag follows volatileMode and
// is true when the parameter is absent, so deleting for good takes an explicit false.
void TestPositioningEditing::deletePointWritesTheCommandBlock_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<QVariantMap>("reply");
    QTest::newRow("volatile by default") << QVariantMap { { "pointId", 17 } } << QVariantList { true, 17, 0, 0, 0, 0, 4 }
                                         << c_done << c_done;
    QTest::newRow("saved in flash") << QVariantMap { { "pointId", 17 }, { "volatileMode", false } }
                                    << QVariantList { false, 17, 0, 0, 0, 0, 4 } << c_done << c_done;
    // A refusal sets nothing.
    QTest::newRow("refused") << QVariantMap { { "pointId", 1 } } << QVariantList { true, 1, 0, 0, 0, 0, 4 } << c_refused
                             << QVariantMap {};
}

void TestPositioningEditing::deletePointWritesTheCommandBlock()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantList, values);
    QFETCH(QVariantMap, answer);
    QFETCH(QVariantMap, reply);
    QSharedPointer<Exchange> exchange;
    const QList<Sent> sent = run("deletePoint", parameters, { answer }, exchange);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().replyTimeout, 4000);
    QCOMPARE(sent.first().parameters, write("cmdRegisters", values));
    // The flag must stay a bool in this list, whereas resetPoints writes its memory mode as an
    // int. true and 1 can compare equal as QVariants, hence the separate look at the type.
    QCOMPARE(sent.first().parameters.value("values").toList().first().userType(), int(QMetaType::Bool));
    QCOMPARE(finalReply(exchange), reply);
}

// Both sides of each limit are tried: 0 and 2001 are refused, 1 and 2000 are accepted. A missing
// id is refused like 0. The two commands share the rows but name the id differently, "id" for
// editPoint and "pointId" for deletePoint.
void TestPositioningEditing::pointIdsOutsideOneToTwoThousandAreRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("pointId");
    QTest::addColumn<bool>("accepted");
    // The pairs hold plain C strings, which is what the "%s" of addRow needs; they turn into
    // QString when streamed into the row.
    for (const auto &[command, key] : { std::pair { "editPoint", "id" }, std::pair { "deletePoint", "pointId" } }) {
        QTest::addRow("%s 0", command) << command << key << QVariant(0) << false;
        QTest::addRow("%s none", command) << command << key << QVariant() << false;
        QTest::addRow("%s 2001", command) << command << key << QVariant(2001) << false;
        QTest::addRow("%s 1", command) << command << key << QVariant(1) << true;
        QTest::addRow("%s 2000", command) << command << key << QVariant(2000) << true;
    }
}

void TestPositioningEditing::pointIdsOutsideOneToTwoThousandAreRefused()
{
    QFETCH(QString, command);
    QFETCH(QString, key);
    QFETCH(QVariant, pointId);
    QFETCH(bool, accepted);
    LogCapture log;
    QVariantMap parameters;
    if (pointId.isValid())
        parameters.insert(key, pointId);
    // Sent directly and not through run, because a refused command produces no instruction that
    // could be answered.
    const auto exchange = m_bench.send(command, parameters);
    if (accepted) {
        const Sent write = m_bench.sentAt(0);
        const QVariantList values = write.parameters.value("values").toList();
        // editPoint has the id at index 0, deletePoint at index 1 behind its flag. value() gives
        // an invalid QVariant for a list that is too short, so the comparison fails instead of the
        // test crashing.
        QCOMPARE(values.value(command == QLatin1String("editPoint") ? 0 : 1), pointId);
        m_bench.answer(write, c_done);
        // The log is counted only after the order has ended, so that an error written late in the
        // command is not missed.
        QVERIFY(StationTest::waitUntil([&] { return exchange->ended(); }));
        QCOMPARE(log.count(c_invalidId), 0);
        return;
    }
    // Refused before anything is sent, and told at once: no answer of the controller could come.
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(false));
    const QList<LogCapture::Line> lines = log.linesContaining(c_invalidId);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QVERIFY(lines.first().text.contains(c_sourceFolder + "d_cmd_" + command));
    QCOMPARE(m_bench.settled().size(), 0);
}

// Code 0 marks the rows in which the command must be refused; it is not a value expected on the
// bus. Only the exact words "set" and "reset" lead to a write, of 14 and 15.
void TestPositioningEditing::setOffsetWritesItsCommandCode_data()
{
    QTest::addColumn<QVariant>("offset");
    QTest::addColumn<int>("code");
    QTest::newRow("set") << QVariant("set") << 14;
    QTest::newRow("reset") << QVariant("reset") << 15;
    QTest::newRow("Set: the comparison is exact") << QVariant("Set") << 0;
    QTest::newRow("empty") << QVariant("") << 0;
    QTest::newRow("absent") << QVariant() << 0;
}

void TestPositioningEditing::setOffsetWritesItsCommandCode()
{
    QFETCH(QVariant, offset);
    QFETCH(int, code);
    LogCapture log;
    QVariantMap parameters;
    if (offset.isValid())
        parameters.insert("offset", offset);
    const auto exchange = m_bench.send("setOffset", parameters);
    if (code == 0) {
        // Nothing is sent, and the caller is told at once.
        QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(false));
        QCOMPARE(log.count("ERROR: setOffset: the offset must be \"set\" or \"reset\""), 1);
        QCOMPARE(m_bench.settled().size(), 0);
        return;
    }
    const Sent sent = m_bench.sentAt(0);
    QCOMPARE(sent.replyTimeout, 4000);
    QCOMPARE(sent.parameters, write("cmdRegister", code));
    // Checked while the instruction is still unanswered: a second write sent without waiting for
    // the first answer would be counted here.
    QCOMPARE(m_bench.settled().size(), 1);
    m_bench.answer(sent, c_done);
    QCOMPARE(finalReply(exchange), c_done);
}

void TestPositioningEditing::savePointsReportsTheControllersAnswer_data()
{
    QTest::addColumn<QVariantMap>("answer");
    QTest::newRow("done") << c_done;
    QTest::newRow("refused") << c_refused;
}

// The controller's answer reaches the caller unchanged in both rows, so a refusal arrives as
// doneOk false and not as an absent key.
void TestPositioningEditing::savePointsReportsTheControllersAnswer()
{
    QFETCH(QVariantMap, answer);
    QSharedPointer<Exchange> exchange;
    const QList<Sent> sent = run("savePoints", {}, { answer }, exchange);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().replyTimeout, 4000);
    QCOMPARE(sent.first().parameters, write("cmdRegister", 8));
    QCOMPARE(finalReply(exchange), answer);
}

void TestPositioningEditing::aSilentControllerEndsTheCommandUndone()
{
    QVERIFY(m_bench.joinBus(m_cartesianXY));
    // The caller's own time-out shortens the controller's 4000 ms.
    const auto exchange = m_bench.send("resetPoints", { { "replyTimeout", 1000 } });
    const Sent memoryMode = m_bench.sentAt(0);
    // The instruction gets 100 ms less than the caller allows, 1000 - 100 = 900, so the wait for
    // the controller is over before the caller's own.
    QCOMPARE(memoryMode.replyTimeout, 900);
    // Nothing is answered in this test, so this reply comes from the time-out. Silence counts as a
    // refusal of the memory mode, and the axes stay unwritten.
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(false));
    // No second write follows.
    QCOMPARE(m_bench.settled().size(), 1);
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included below for
// the meta-object to be defined.
QTEST_MAIN(TestPositioningEditing)
#include "tst_positioning_editing.moc"
