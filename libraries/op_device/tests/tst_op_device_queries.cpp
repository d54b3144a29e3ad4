/*
 * Checks the query commands of both device flavours from the caller's side: a test scripts the
 * driver's answer for each MID, sends a command over the bus, and compares the final reply, the
 * MIDs that were sent and, where it matters, the log. One bench with two devices is started once
 * and shared by the tests, so init() clears scripted answers and records before each of them. Data
 * functions named "_data" supply the rows of the test with the same name. ask() serves tests that
 * need only the reply, while run() also exposes how many replies came.
 */
#include <device_bench.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <test_support/station_texts.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::DeviceBench;
using StationTest::LogCapture;
using StationTest::ScriptedDriver;

namespace {

const QUuid c_stanleyPlugin(QStringLiteral("{a54fa3ad-c446-4f4b-bf52-fc0af81e9446}"));
const QUuid c_genericPlugin(QStringLiteral("{e3fdc89c-463e-4cf8-a94e-032112d0daa1}"));
const QString c_sendMid = QStringLiteral("sendMid");

// Builds a reply in the shape that the commands read; without fields, "parameters" is present but
// empty.
QVariantMap answer(int responseId, const QVariantMap &fields = QVariantMap())
{
    return { { "response_id", responseId }, { "parameters", fields } };
}

//! A MID 11 answer: the number of sets first, then their ids as the controller pads them.
QVariantMap psetList(const QList<int> &ids)
{
    // The count takes key "1", so that it sorts first, and the ids follow from "2": psetList({ 3,
    // 5 }) gives {"1": "002", "2": "003", "3": "005"}.
    QVariantMap fields { { "1", QByteArray::number(ids.size()).rightJustified(3, '0') } };
    for (int i = 0; i < ids.size(); ++i)
        fields.insert(QString::number(i + 2), QByteArray::number(ids.at(i)).rightJustified(3, '0'));
    return answer(11, fields);
}

} // namespace

/*
 * The device information, lock, preset data and direction commands of
 * both Open Protocol devices, loaded from their plug-in files by the real
 * manager, each above the scripted test driver; the test plays the tool
 * over the real bus.
 */
class TestOpDeviceQueries : public QObject
{
    Q_OBJECT

private:
    const QUuid &device(bool generic) const { return generic ? m_generic : m_stanley; }
    ScriptedDriver &driver(bool generic) { return m_bench.driver(device(generic)); }
    //! Sends \a command to a device and waits for the end of the instruction.
    QSharedPointer<DeviceBench::Exchange> run(bool generic, const QString &command, const QVariantMap &parameters);
    QVariantMap ask(bool generic, const QString &command, const QVariantMap &parameters)
    {
        return m_bench.ask(device(generic), command, parameters);
    }
    //! The "sendMid" requests the driver of a device received, in order, each given 3000 ms.
    QList<QVariantMap> sentMids(bool generic);

    DeviceBench m_bench;
    // The object ids are drawn anew for each run, and the same two serve every test in it.
    const QUuid m_stanley = QUuid::createUuid();
    const QUuid m_generic = QUuid::createUuid();

private slots:
    void initTestCase();
    void init();

    void getInfoReadsTheToolData_data();
    void getInfoReadsTheToolData();
    void getInfoReportsAnotherAnswerAsAFailure();

    void setLockDisablesOnlyForLockBoth_data();
    void setLockDisablesOnlyForLockBoth();
    void setLockRefusedIsNeverReportedLocked_data();
    void setLockRefusedIsNeverReportedLocked();

    void presetDataReadsTheParameterSet_data();
    void presetDataReadsTheParameterSet();
    void presetDataLooksUpTheWantedSet_data();
    void presetDataLooksUpTheWantedSet();
    void presetDataOfAMissingSetIsEmpty_data();
    void presetDataOfAMissingSetIsEmpty();
    void presetDataFailsWithoutMid13();
    void aFailedListLeavesNoResult_data();
    void aFailedListLeavesNoResult();

    void directionFollowsTheRotationField_data();
    void directionFollowsTheRotationField();
    void directionOfAMissingSetHasNoResult();
    void directionFailsWhenMid12IsRefused();
    void theGenericDirectionAddressesNoSpindle();
    void withoutPresetUploadsTheDataIsUnavailable_data();
    void withoutPresetUploadsTheDataIsUnavailable();
};

void TestOpDeviceQueries::initTestCase()
{
    // Both plug-ins have to be loaded before a device of either can be added below.
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_stanley")),
                            StationTest::pluginFile(QStringLiteral("plgn_device_open_protocol")) }));
    QVERIFY(m_bench.addDevice(c_stanleyPlugin, m_stanley));
    QVERIFY(m_bench.addDevice(c_genericPlugin, m_generic));
}

void TestOpDeviceQueries::init()
{
    // Runs before each test function and each data row, so that no answer or record of an earlier
    // one can satisfy the next.
    for (ScriptedDriver *driver : m_bench.drivers()) {
        driver->clearAnswers();
        driver->clearRecords();
    }
}

QSharedPointer<DeviceBench::Exchange> TestOpDeviceQueries::run(bool generic, const QString &command,
                                                               const QVariantMap &parameters)
{
    const auto exchange = m_bench.send(device(generic), command, parameters);
    // A one-shot instruction ends with its first reply.
    StationTest::waitUntil([&] { return exchange->ended || !exchange->replies.isEmpty(); });
    return exchange;
}

QList<QVariantMap> TestOpDeviceQueries::sentMids(bool generic)
{
    QList<QVariantMap> sent;
    for (const ScriptedDriver::Record &record : driver(generic).records(c_sendMid)) {
        // A wrong timeout empties the whole list, so that a comparison with the expected requests
        // fails, instead of needing a check of its own in each test.
        if (record.replyTimeout != 3000)
            return {};
        QVariantMap parameters = record.parameters;
        // This entry refers to the calling instruction and is not part of the request under test,
        // so it is dropped before whole maps are compared.
        parameters.remove(QStringLiteral("parentInstructionId"));
        sent << parameters;
    }
    return sent;
}

// getInfo ----------------------------------------------------------------------

void TestOpDeviceQueries::getInfoReadsTheToolData_data()
{
    // Both flavours run the same body, which shows that the command behaves alike on each.
    QTest::addColumn<bool>("generic");
    QTest::newRow("STANLEY") << false;
    QTest::newRow("generic") << true;
}

void TestOpDeviceQueries::getInfoReadsTheToolData()
{
    QFETCH(bool, generic);
    // Fields at the widths of MID 41, padded with NUL bytes as controllers do.
    const QVariantMap fields { { "1", QByteArray("TS-4711\0\0\0\0\0\0\0", 14) },
                               { "2", QByteArray("0000001234") },
                               { "3", QByteArray("2026-03-01:12:30:00") },
                               { "4", QByteArray("C-90\0\0\0\0\0\0", 10) } };
    // The answer is tied to MID 40, the request that this command is expected to send.
    driver(generic).setAnswer(c_sendMid, 40, ScriptedDriver::replies({ answer(41, fields) }));

    const QVariantMap reply = ask(generic, QStringLiteral("getInfo"), {});

    // Compares the complete request list, so an additional request or key would fail too. The
    // spindle is 1 because the caller names none.
    QCOMPARE(sentMids(generic), (QList<QVariantMap> { { { "mid_id", 40 }, { "spindle_Id", 1u } } }));
    QCOMPARE(reply.value("cmd_success"), QVariant(true));
    // The text has to end where the NUL padding begins.
    QCOMPARE(reply.value("tool_serial_nb").toString(), QStringLiteral("TS-4711"));
    // The ten-digit field "0000001234" must arrive as the number 1234.
    QCOMPARE(reply.value("nb_tightening").toUInt(), 1234u);
    QCOMPARE(reply.value("calibration").toString(), QStringLiteral("2026-03-01:12:30:00"));
    QCOMPARE(reply.value("ctrl_serial_nb").toString(), QStringLiteral("C-90"));
}

void TestOpDeviceQueries::getInfoReportsAnotherAnswerAsAFailure()
{
    LogCapture log;
    // MID 4 is the controller's refusal, sent here in place of the tool data of MID 41.
    driver(false).setAnswer(c_sendMid, 40, ScriptedDriver::replies({ answer(4, { { "1", "40" } }) }));

    const QVariantMap reply = ask(false, QStringLiteral("getInfo"), { { "spindle_Id", 2 } });

    // A spindle named by the caller replaces the default of 1. value(0) gives an empty map when
    // nothing was sent, so the comparison then fails without a crash.
    QCOMPARE(sentMids(false).value(0).value("spindle_Id"), QVariant(2u));
    QCOMPARE(reply.value("cmd_success"), QVariant(false));
    // The data results have to be absent, not merely empty, so that a caller cannot take them for
    // tool data.
    for (const char *result : { "ctrl_serial_nb", "tool_serial_nb", "nb_tightening", "calibration" })
        QVERIFY2(!reply.contains(QLatin1String(result)), result);
    // The refusal is reported through the result alone: no ERROR line may come from the command's
    // own source.
    for (const LogCapture::Line &line : log.linesContaining(QStringLiteral("ERROR:")))
        QVERIFY2(!line.text.contains(QLatin1String("d_cmd_getInfo")), qPrintable(line.text));
}

// setLock ----------------------------------------------------------------------

void TestOpDeviceQueries::setLockDisablesOnlyForLockBoth_data()
{
    QTest::addColumn<bool>("generic");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("mid");
    QTest::addColumn<bool>("locked");
    // The rows pair each lock value with the MID expected for it and with the state to be
    // reported.
    QTest::newRow("lock both") << false << QVariantMap { { "lock", 1 } } << 42 << true;
    QTest::newRow("unlock") << false << QVariantMap { { "lock", 0 } } << 43 << false;
    // Locking a single direction cannot be expressed to the controller, so the tool is enabled and
    // the reply has to say unlocked.
    QTest::newRow("lock loosening") << false << QVariantMap { { "lock", 2 } } << 43 << false;
    QTest::newRow("lock fastening") << false << QVariantMap { { "lock", 3 } } << 43 << false;
    // Without a lock value the command reads 0 and enables the tool.
    QTest::newRow("no lock") << false << QVariantMap() << 43 << false;
    QTest::newRow("generic lock both") << true << QVariantMap { { "lock", 1 } } << 42 << true;
    QTest::newRow("generic lock fastening") << true << QVariantMap { { "lock", 3 } } << 43 << false;
}

void TestOpDeviceQueries::setLockDisablesOnlyForLockBoth()
{
    QFETCH(bool, generic);
    QFETCH(QVariantMap, parameters);
    QFETCH(int, mid);
    QFETCH(bool, locked);
    // Only the expected MID gets an answer, so a command that sent the other one would receive no
    // acceptance.
    driver(generic).setAnswer(c_sendMid, mid, ScriptedDriver::replies({ answer(5) }));

    const QVariantMap reply = ask(generic, QStringLiteral("setLock"), parameters);

    // One request is enough for this command, addressed to the default spindle.
    QCOMPARE(sentMids(generic), (QList<QVariantMap> { { { "mid_id", mid }, { "spindle_Id", 1u } } }));
    QCOMPARE(reply.value("cmd_success"), QVariant(true));
    QCOMPARE(reply.value("lockStatus").toString(), locked ? QStringLiteral("locked") : QStringLiteral("unlocked"));
    // Both directions are checked against the same flag, since the whole tool is switched.
    QCOMPARE(reply.value("fasteningLocked"), QVariant(locked));
    QCOMPARE(reply.value("looseningLocked"), QVariant(locked));
}

void TestOpDeviceQueries::setLockRefusedIsNeverReportedLocked_data()
{
    QTest::addColumn<bool>("generic");
    QTest::newRow("STANLEY") << false;
    QTest::newRow("generic") << true;
}

void TestOpDeviceQueries::setLockRefusedIsNeverReportedLocked()
{
    QFETCH(bool, generic);
    LogCapture log;
    // The lock request is refused with MID 4 instead of being accepted with MID 5.
    driver(generic).setAnswer(c_sendMid, 42, ScriptedDriver::replies({ answer(4) }));

    const QVariantMap reply = ask(generic, QStringLiteral("setLock"), { { "lock", 1 } });

    QCOMPARE(reply.value("cmd_success"), QVariant(false));
    // A refused lock must leave the state results out entirely; even a value of false would claim
    // knowledge of the tool's state.
    for (const char *result : { "lockStatus", "fasteningLocked", "looseningLocked" })
        QVERIFY2(!reply.contains(QLatin1String(result)), result);
    // The text includes the answering MID, and the count of 1 makes sure that the refusal is
    // logged once.
    QCOMPARE(log.count(QStringLiteral("ERROR: setLock not applied, the controller answered MID 4")), 1);
}

// getPresetData ----------------------------------------------------------------

void TestOpDeviceQueries::presetDataReadsTheParameterSet_data()
{
    QTest::addColumn<bool>("generic");
    QTest::newRow("STANLEY") << false;
    QTest::newRow("generic") << true;
}

void TestOpDeviceQueries::presetDataReadsTheParameterSet()
{
    QFETCH(bool, generic);
    ScriptedDriver &controller = driver(generic);
    // Four sets are listed, and the wanted one stands in the middle, so that the search has to go
    // past other entries.
    controller.setAnswer(c_sendMid, 10, ScriptedDriver::replies({ psetList({ 3, 5, 7, 9 }) }));
    // No field 4: the batch size reads as 0.
    const QVariantMap data { { "1", "007" },  { "2", QByteArray("M8 joint  \0\0", 12) },
                             { "3", "1" },    { "5", "00450" }, { "6", "00550" }, { "7", "00500" },
                             { "8", "00090" }, { "9", "00270" }, { "10", "00180" } };
    // The data answer belongs to MID 12, which is sent only after set 7 has been found in the
    // list.
    controller.setAnswer(c_sendMid, 12, ScriptedDriver::replies({ answer(13, data) }));

    const QVariantMap reply = ask(generic, QStringLiteral("getPresetData"), { { "pset_id", 7 } });

    // Fixes the order as well as the content: the list request comes first and carries no
    // "mid_param", then the data request carries the set padded to three digits.
    QCOMPARE(sentMids(generic),
             (QList<QVariantMap> { { { "mid_id", 10 }, { "spindle_Id", 1u } },
                                   { { "mid_id", 12 },
                                     { "mid_param", QVariantMap { { "0", QByteArray("007") } } },
                                     { "spindle_Id", 1u } } }));
    const QVariantMap preset = reply.value("presetData").toMap();
    // The whole map is compared, so a renamed or additional entry fails. The name keeps its
    // trailing blanks and loses only the NUL bytes, and numbers such as "00450" arrive without
    // their zeros.
    QCOMPARE(preset,
             (QVariantMap { { "cmd_success", true }, { "name", QStringLiteral("M8 joint  ") }, { "direction", 1u },
                            { "batch_size", 0u }, { "torque_min", 450u }, { "torque_max", 550u }, { "torque", 500u },
                            { "angle_min", 90u }, { "angle_max", 270u }, { "targetAngle", 180u } }));
}

void TestOpDeviceQueries::presetDataLooksUpTheWantedSet_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QByteArray>("selection");
    // With no parameters at all, the declared default of "pset_id" applies, which is set 1.
    QTest::newRow("default set") << QVariantMap() << QByteArray("001");
    // This is the one row that names a spindle, so it also shows that spindle 2 reaches both
    // requests.
    QTest::newRow("program as preset") << QVariantMap { { "preset", 7 }, { "spindle_Id", 2 } } << QByteArray("007");
    // Sets 7 and 9 are both in the scripted list, so the selection alone tells which parameter
    // won.
    QTest::newRow("pset_id wins over preset") << QVariantMap { { "pset_id", 9 }, { "preset", 7 } } << QByteArray("009");
    // A number longer than the padding width has to reach the controller whole.
    QTest::newRow("four digits, not cut") << QVariantMap { { "pset_id", 1000 } } << QByteArray("1000");
}

void TestOpDeviceQueries::presetDataLooksUpTheWantedSet()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QByteArray, selection);
    driver(false).setAnswer(c_sendMid, 10, ScriptedDriver::replies({ psetList({ 1, 7, 9, 1000 }) }));
    // The data answer holds no fields, because this test is about the selection and not about the
    // values.
    driver(false).setAnswer(c_sendMid, 12, ScriptedDriver::replies({ answer(13) }));

    const QVariantMap reply = ask(false, QStringLiteral("getPresetData"), parameters);

    const QList<QVariantMap> sent = sentMids(false);
    // Checked before at(0) and at(1) are used, because at() needs an existing index.
    QCOMPARE(sent.size(), 2);
    // The expected spindle comes from the row itself, or is 1 when the row names none.
    const uint spindle = parameters.value("spindle_Id", 1).toUInt();
    QCOMPARE(sent.at(0).value("spindle_Id"), QVariant(spindle));
    QCOMPARE(sent.at(1).value("spindle_Id"), QVariant(spindle));
    QCOMPARE(sent.at(1).value("mid_param").toMap().value("0").toByteArray(), selection);
    // A data answer without fields still carries every entry.
    QCOMPARE(reply.value("presetData").toMap().size(), 10);
    QCOMPARE(reply.value("presetData").toMap().value("cmd_success"), QVariant(true));
}

void TestOpDeviceQueries::presetDataOfAMissingSetIsEmpty_data()
{
    QTest::addColumn<bool>("generic");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QVariantMap>("list");
    QTest::addColumn<int>("logLines");
    // The two flavours differ here: the same missing set is logged once on the STANLEY device and
    // not at all on the generic one.
    QTest::newRow("STANLEY") << false << 8 << psetList({ 3, 5, 7, 9 }) << 1;
    QTest::newRow("generic") << true << 8 << psetList({ 3, 5, 7, 9 }) << 0;
    // The count comes first and is never taken for a set.
    QTest::newRow("only the count matches") << false << 2 << psetList({ 3, 5 }) << 1;
    // The list consists of the count "001" alone, which would match the wanted set 1 if it were
    // taken for a set.
    QTest::newRow("count alone") << false << 1 << answer(11, { { "1", "001" } }) << 1;
    // An empty list has no first field to skip, and the search must cope with that too.
    QTest::newRow("no fields") << false << 1 << answer(11) << 1;
}

void TestOpDeviceQueries::presetDataOfAMissingSetIsEmpty()
{
    QFETCH(bool, generic);
    QFETCH(int, wanted);
    QFETCH(QVariantMap, list);
    QFETCH(int, logLines);
    LogCapture log;
    driver(generic).setAnswer(c_sendMid, 10, ScriptedDriver::replies({ list }));

    const QVariantMap reply = ask(generic, QStringLiteral("getPresetData"), { { "pset_id", wanted } });

    // Only the list was requested: a set that is not found must not lead to a data request.
    QCOMPARE(sentMids(generic).size(), 1);
    // An absent key would also read as an empty map in the next comparison, so its presence is
    // checked separately.
    QVERIFY(reply.contains("presetData"));
    QCOMPARE(reply.value("presetData").toMap(), QVariantMap());
    QCOMPARE(log.count(QStringLiteral("ERROR: pset id = ")), logLines);
    // first() needs at least one line, so it is called only for rows that expect one. The blanks
    // around the number keep set 8 from matching 18.
    if (logLines)
        QVERIFY(log.linesContaining(QStringLiteral("ERROR: pset id = ")).first().message().contains(
            QStringLiteral(" %1 ").arg(wanted)));
}

void TestOpDeviceQueries::presetDataFailsWithoutMid13()
{
    LogCapture log;
    driver(false).setAnswer(c_sendMid, 10, ScriptedDriver::replies({ psetList({ 7 }) }));
    // The list succeeds and only the second step is refused, with an MID 4 that carries no error
    // code. It is therefore a plain failure and not the "not available" case.
    driver(false).setAnswer(c_sendMid, 12, ScriptedDriver::replies({ answer(4) }));

    // run() is used here because the test also checks how many replies arrive.
    const auto outcome = run(false, QStringLiteral("getPresetData"), { { "pset_id", 7 } });

    QCOMPARE(outcome->replies.size(), 1);
    // The result is left out altogether, unlike for a missing set, where it is present and empty.
    QVERIFY(!outcome->replies.value(0).contains("presetData"));
    QCOMPARE(log.count(QStringLiteral("ERROR: getPresetData failed (no mid 13) got")), 1);
}

void TestOpDeviceQueries::aFailedListLeavesNoResult_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("listAnswer");
    QTest::newRow("getPresetData, MID 4") << QStringLiteral("getPresetData") << answer(4);
    // An answer without "response_id" reads as MID 0, which is neither the list nor a refusal and
    // has to fail in the same way.
    QTest::newRow("getPresetData, no MID") << QStringLiteral("getPresetData") << QVariantMap { { "parameters", QVariantMap() } };
    // The list step is shared by both commands, so the same failure is expected from this one.
    QTest::newRow("getDirection, MID 4") << QStringLiteral("getDirection") << answer(4);
}

void TestOpDeviceQueries::aFailedListLeavesNoResult()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, listAnswer);
    LogCapture log;
    driver(false).setAnswer(c_sendMid, 10, ScriptedDriver::replies({ listAnswer }));

    const auto outcome = run(false, command, {});

    QCOMPARE(outcome->replies.size(), 1);
    // The command stops after the list request; no data is asked for.
    QCOMPARE(sentMids(false).size(), 1);
    const QVariantMap reply = outcome->replies.value(0);
    // Neither result may appear for either command, because the shared lookup fails before the
    // subclass has anything to report.
    QVERIFY(!reply.contains("presetData"));
    QVERIFY(!reply.contains("cmd_success"));
    QCOMPARE(log.count(QStringLiteral("ERROR: Could not fetch psets id for instructionId =")), 1);
}

// getDirection -----------------------------------------------------------------

void TestOpDeviceQueries::directionFollowsTheRotationField_data()
{
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QVariant>("success");
    QTest::addColumn<QVariant>("loosening");
    // Direction 1 is the only number that reports false for loosening.
    QTest::newRow("clockwise") << QVariantMap { { "3", "1" } } << QVariant(true) << QVariant(false);
    QTest::newRow("counter-clockwise") << QVariantMap { { "3", "2" } } << QVariant(true) << QVariant(true);
    // Every other number counts as loosening, which 9 stands for here, beside the regular 2 of the
    // row above.
    QTest::newRow("other number") << QVariantMap { { "3", "9" } } << QVariant(true) << QVariant(true);
    // The answer has fields but lacks "3", so no direction can be told and the command has to
    // fail.
    QTest::newRow("no field") << QVariantMap { { "2", "name" } } << QVariant(false) << QVariant();
    // Text in the direction field must not pass as a number, or 0 would be reported as loosening.
    QTest::newRow("not a number") << QVariantMap { { "3", "x" } } << QVariant(false) << QVariant();
}

void TestOpDeviceQueries::directionFollowsTheRotationField()
{
    QFETCH(QVariantMap, data);
    QFETCH(QVariant, success);
    QFETCH(QVariant, loosening);
    driver(false).setAnswer(c_sendMid, 10, ScriptedDriver::replies({ psetList({ 1, 2, 4 }) }));
    driver(false).setAnswer(c_sendMid, 12, ScriptedDriver::replies({ answer(13, data) }));

    const QVariantMap reply = ask(false, QStringLiteral("getDirection"), { { "pset_id", 4 } });

    // Looks at the second request only, which has to select set 4 as "004". If it was never sent,
    // value(1) gives an empty map and the comparison fails.
    QCOMPARE(sentMids(false).value(1),
             (QVariantMap { { "mid_id", 12 }, { "mid_param", QVariantMap { { "0", QByteArray("004") } } },
                            { "spindle_Id", 1u } }));
    QCOMPARE(reply.value("cmd_success"), success);
    // In the failing rows the expected value is an invalid QVariant, which is what value() returns
    // for a missing key, so the result must be absent.
    QCOMPARE(reply.value("values"), loosening);
}

void TestOpDeviceQueries::directionOfAMissingSetHasNoResult()
{
    LogCapture log;
    // No answer is scripted for MID 12, because set 3 is not in the list and the command has to
    // end before asking for data.
    driver(false).setAnswer(c_sendMid, 10, ScriptedDriver::replies({ psetList({ 1, 2, 4 }) }));

    const auto outcome = run(false, QStringLiteral("getDirection"), { { "pset_id", 3 } });

    QCOMPARE(outcome->replies.size(), 1);
    QCOMPARE(sentMids(false).size(), 1);
    // A missing set gives no "cmd_success" at all, whereas refused data gives false, as the next
    // test shows.
    QVERIFY(!outcome->replies.value(0).contains("cmd_success"));
    QCOMPARE(log.count(QStringLiteral("ERROR: getDirection: pset not found for instructionId =")), 1);
}

void TestOpDeviceQueries::directionFailsWhenMid12IsRefused()
{
    // Set 1 is listed because the command is sent without parameters and looks up the default.
    driver(false).setAnswer(c_sendMid, 10, ScriptedDriver::replies({ psetList({ 1 }) }));
    driver(false).setAnswer(c_sendMid, 12, ScriptedDriver::replies({ answer(4) }));

    const QVariantMap reply = ask(false, QStringLiteral("getDirection"), {});

    // Here the command reports false itself, unlike after a refused list, which leaves the key
    // out.
    QCOMPARE(reply.value("cmd_success"), QVariant(false));
    QVERIFY(!reply.contains("values"));
}

void TestOpDeviceQueries::theGenericDirectionAddressesNoSpindle()
{
    driver(true).setAnswer(c_sendMid, 10, ScriptedDriver::replies({ psetList({ 1, 2 }) }));
    driver(true).setAnswer(c_sendMid, 12, ScriptedDriver::replies({ answer(13, { { "3", "2" } }) }));

    // The caller names spindle 3 on purpose, to show that it is not passed on.
    const QVariantMap reply = ask(true, QStringLiteral("getDirection"), { { "pset_id", 2 }, { "spindle_Id", 3 } });

    // Comparing whole maps proves that "spindle_Id" is absent from both requests, so the driver
    // applies its own default.
    QCOMPARE(sentMids(true),
             (QList<QVariantMap> { { { "mid_id", 10 } },
                                   { { "mid_id", 12 }, { "mid_param", QVariantMap { { "0", QByteArray("002") } } } } }));
    QCOMPARE(reply.value("cmd_success"), QVariant(true));
    QCOMPARE(reply.value("values"), QVariant(true));
}

void TestOpDeviceQueries::withoutPresetUploadsTheDataIsUnavailable_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("listAnswer");
    QTest::addColumn<QVariantMap>("dataAnswer");
    QTest::addColumn<QString>("reason");
    // MID 0004 error 99: the controller does not implement the upload.
    const QVariantMap unknownList = answer(4, { { "-1", QByteArray("001099") } });
    const QVariantMap unknownData = answer(4, { { "-1", QByteArray("001299") } });
    // Holds the wanted set 4, so that the rows using it get as far as the data request.
    const QVariantMap list = psetList({ 1, 4 });
    const QString notAvailable = QStringLiteral("not available from this controller");
    const QString unreadable = QStringLiteral("the controller's answer could not be read");
    // Both commands share the lookup, so each runs through the same four cases: list or data,
    // unknown or unreadable.
    for (const QString &command : { QStringLiteral("getPresetData"), QStringLiteral("getDirection") }) {
        const QByteArray name = command.toLatin1();
        // The empty data answer marks a row in which the command must stop after the list.
        QTest::addRow("%s: no list upload", name.constData()) << command << unknownList << QVariantMap() << notAvailable;
        QTest::addRow("%s: no data upload", name.constData()) << command << list << unknownData << notAvailable;
        // The "unreadable" key marks the answer, even though its MID is the expected 11.
        QTest::addRow("%s: a list that cannot be read", name.constData())
            << command << answer(11, { { "unreadable", QByteArray("002x") } }) << QVariantMap() << unreadable;
        QTest::addRow("%s: data that cannot be read", name.constData())
            << command << list << answer(13, { { "unreadable", QByteArray("01004") } }) << unreadable;
    }
}

void TestOpDeviceQueries::withoutPresetUploadsTheDataIsUnavailable()
{
    // Loads the English texts for the length of this test, since the reason is compared as wording
    // and not as an identifier.
    const StationTest::ScopedStationTexts texts(QStringLiteral("en_GB"));
    QVERIFY(texts.isLoaded());
    QFETCH(QString, command);
    QFETCH(QVariantMap, listAnswer);
    QFETCH(QVariantMap, dataAnswer);
    QFETCH(QString, reason);
    driver(false).setAnswer(c_sendMid, 10, ScriptedDriver::replies({ listAnswer }));
    // An answer for MID 12 is scripted only in the rows that reach the data request.
    if (!dataAnswer.isEmpty())
        driver(false).setAnswer(c_sendMid, 12, ScriptedDriver::replies({ dataAnswer }));

    const auto outcome = run(false, command, { { "pset_id", 4 } });
    QCOMPARE(outcome->replies.size(), 1);
    const QVariantMap reply = outcome->replies.value(0);
    // Unlike a plain refusal, a missing upload is answered by the command itself, with false and a
    // reason.
    QCOMPARE(reply.value("cmd_success"), QVariant(false));
    QCOMPARE(reply.value("reason").toString(), reason);
    // The two commands express "no data" differently: the preset result is present and empty,
    // while the direction result is left out.
    if (command == QLatin1String("getPresetData"))
        QCOMPARE(reply.value("presetData"), QVariant(QVariantMap()));
    else
        QVERIFY(!reply.contains("values"));
    // One request shows that the list already settled the case, and two that the data request
    // settled it.
    QCOMPARE(sentMids(false).size(), dataAnswer.isEmpty() ? 1 : 2);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestOpDeviceQueries)
#include "tst_op_device_queries.moc"
