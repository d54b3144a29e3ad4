/*
 * Sends instructions to two loaded Open Protocol device plug-ins and checks the MID requests that
 * reach a scripted driver, the replies that come back and the error lines that are logged. A test
 * first scripts the driver's answers, then sends an instruction through the shared bench, and then
 * reads the driver's records and the exchange's replies. The bench and its four instances are set
 * up once and live through the whole run. Answers and records are wiped before each test and each
 * data row, so a test has to script whatever it relies on. A few tests need no driver: they cover
 * the field helpers, the channel class and the registered QML types.
 */
#include <op_device/be_maintenance_op_device.h>
#include <op_device/d_op_mid_exchange.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_element.h>
#include <device_bench.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <test_support/station_texts.h>
#include <test_support/qml_type_check.h>
#include <test_support/wait_helpers.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

using namespace OpDevice;

using StationTest::DeviceBench;
using StationTest::LogCapture;
using StationTest::ScriptedDriver;

namespace {

const QUuid c_stanleyPlugin(QStringLiteral("{a54fa3ad-c446-4f4b-bf52-fc0af81e9446}"));
// Two instances are made from this plug-in, so it is the object id, not the plug-in id, that tells
// the instances apart.
const QUuid c_genericPlugin(QStringLiteral("{e3fdc89c-463e-4cf8-a94e-032112d0daa1}"));

// Used both to script answers and to filter the records, so a request sent under another command
// name would show up in neither.
const QString c_sendMid = QStringLiteral("sendMid");
const QString c_cmdSuccess = QStringLiteral("cmd_success");

QVariantMap midAnswer(int responseId, const QVariantMap &parameters = QVariantMap())
{
    return { { QStringLiteral("response_id"), responseId }, { QStringLiteral("parameters"), parameters } };
}

//! A list answer: the count field first, then one number per field.
QVariantMap listAnswer(const QList<QByteArray> &numbers)
{
    // The count is padded to two digits and the numbers start at field "2": three numbers 01, 05,
    // 07 give "1" = "03", "2" = "01", "3" = "05", "4" = "07".
    QVariantMap fields { { QStringLiteral("1"), QByteArray::number(numbers.size()).rightJustified(2, '0') } };
    for (int i = 0; i < numbers.size(); ++i)
        fields.insert(QString::number(i + 2), numbers.at(i));
    // The response id is fixed at 31, also where a test uses the list to answer a request for MID
    // 10.
    return midAnswer(31, fields);
}

// With the defaults this is a bare confirmation or refusal: response id 0 and no parameters. A
// pushed result sets all three arguments.
QVariantMap subscription(bool accepted, int responseId = 0, const QVariantMap &parameters = QVariantMap())
{
    return { { QStringLiteral("is_subscripted"), accepted }, { QStringLiteral("response_id"), responseId },
        { QStringLiteral("parameters"), parameters } };
}

//! A channel as the panels' own channel classes make one.
class Channel : public DOpDeviceChannel
{
public:
    explicit Channel(const QVariantMap &definition)
        : DOpDeviceChannel(QStringLiteral("Channel"), nullptr)
    {
        // The definition is applied after the base is constructed; without this call the channel
        // would have no id to choose its texts or type by.
        fill(definition);
    }
};

} // namespace

/*
 * The STANLEY and the generic Open Protocol device plug-ins, loaded from
 * their built files side by side, each instance above the scripted test
 * driver; the test plays the tool on the bus.
 */
class TestOpDevices : public QObject
{
    Q_OBJECT

private:
    // Returns a reference, so answers set through it act on the bench's own driver.
    ScriptedDriver &driver(const QUuid &deviceId) { return m_bench.driver(deviceId); }
    //! The "sendMid" requests the driver of \a deviceId received, in order.
    QList<QVariantMap> sentMids(const QUuid &deviceId);

    DeviceBench m_bench;
    const QUuid m_stanley = QUuid::createUuid();
    const QUuid m_generic = QUuid::createUuid();
    // Same plug-in as m_generic, but configured with ignoreSetProgram.
    const QUuid m_ignoring = QUuid::createUuid();
    // Has no driver beneath it.
    const QUuid m_lonely = QUuid::createUuid();

private slots:
    void initTestCase();
    void init();

    void bothDevicesLoadWithTheirIdentity_data();
    void bothDevicesLoadWithTheirIdentity();
    void midFieldsReadAsTextAndNumbers();
    void panelTypesAreRegistered_data();
    void panelTypesAreRegistered();
    void thePanelSendsAProgramToItsDevice();
    void aChannelShowsWhatItReads_data();
    void aChannelShowsWhatItReads();
    void aChannelTakesItsTypeFromItsDefinition();

    void setProgramSelectsAListedJob();
    void setProgramRefusals_data();
    void setProgramRefusals();
    void setProgramWithoutAnswerSetsNoSuccess();
    void setProgramWithoutAListSelectsDirectly_data();
    void setProgramWithoutAListSelectsDirectly();
    void aProgramTheControllerDoesNotHoldIsNamed();
    void anInstanceWithoutDriverSendsNothing();
    void genericDeviceChoosesJobsOrParameterSets_data();
    void genericDeviceChoosesJobsOrParameterSets();
    void genericDeviceMaySkipTheSelection();

    void listenSubscribesWithTheDefaultMids();
    void listenPassesEveryResultUpUntilStopped();
    void aRefusedSubscriptionEndsTheListening();
    void anUnansweredSubscriptionEndsTheListening();
    void aSubscriptionTheDriverEndsEndsTheListening();
};

QList<QVariantMap> TestOpDevices::sentMids(const QUuid &deviceId)
{
    QList<QVariantMap> mids;
    // Only the parameters are kept. Tests that also check the reply time-out read the records
    // themselves.
    for (const ScriptedDriver::Record &record : m_bench.driver(deviceId).records(c_sendMid))
        mids.append(record.parameters);
    return mids;
}

void TestOpDevices::initTestCase()
{
    // The plug-ins have to be loaded before instances can be added. If a check fails here, Qt Test
    // runs none of the test functions.
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_stanley")),
        StationTest::pluginFile(QStringLiteral("plgn_device_open_protocol")) }));
    QVERIFY(m_bench.addDevice(c_stanleyPlugin, m_stanley));
    QVERIFY(m_bench.addDevice(c_genericPlugin, m_generic));
    QVERIFY(m_bench.addDevice(
        c_genericPlugin, m_ignoring, { { "parameters", QVariantMap { { "ignoreSetProgram", true } } } }));
    QVERIFY(m_bench.addLonelyDevice(c_stanleyPlugin, m_lonely));
}

void TestOpDevices::init()
{
    // Qt Test calls this before each data row as well. Without it an answer from the previous row
    // could still serve a request, and the record counts and indexes would include old requests.
    for (ScriptedDriver *driver : m_bench.drivers()) {
        driver->clearAnswers();
        driver->clearRecords();
    }
}

void TestOpDevices::bothDevicesLoadWithTheirIdentity_data()
{
    QTest::addColumn<QUuid>("pluginId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stanley");
    QTest::newRow("STANLEY") << c_stanleyPlugin << "Plugin Device STANLEY" << true;
    QTest::newRow("generic") << c_genericPlugin << "Plugin Device OPEN PROTOCOL" << false;
}

void TestOpDevices::bothDevicesLoadWithTheirIdentity()
{
    QFETCH(QUuid, pluginId);
    QFETCH(QString, name);
    QFETCH(bool, stanley);
    // The flag picks the instance, while the expected plug-in id comes from the row, so a mix-up
    // between the two plug-ins shows.
    const QUuid objectId = stanley ? m_stanley : m_generic;
    DAbstractPlugin *instance = m_bench.manager().instanceOf(objectId);
    QVERIFY(instance);
    QCOMPARE(instance->pluginUuid(), pluginId);
    QCOMPARE(instance->pluginName(), name);
    QCOMPARE(int(instance->pluginType()), 0x44657669);
    QCOMPARE(instance->pluginVersion(), Q_UINT64_C(0x0001000000000000));
    // A missing property would also read as empty text; the flag is what proves that typeName
    // exists and is empty.
    bool found = false;
    const QVariant typeName = instance->getProperty(QStringLiteral("typeName"), &found);
    QVERIFY(found);
    QCOMPARE(typeName.toString(), QString());

    QStringList commands = m_bench.manager().manager()->getElement(objectId)->pluginCommandList();
    // The order in which a plug-in lists its commands does not matter here. The expected list
    // below has to stay in sorted order.
    commands.sort();
    QCOMPARE(commands,
        (QStringList { "connect", "getDirection", "getInfo", "getPresetData", "init", "listenEventsData", "setLock",
            "setProgram" }));
}

void TestOpDevices::midFieldsReadAsTextAndNumbers()
{
    using namespace OpMidExchange;
    // The explicit length of 7 keeps the bytes after the null in the array; without it the array
    // would end at "abc" and the cut would not be tested.
    QCOMPARE(textField(QByteArray("abc\0def", 7)), QStringLiteral("abc"));
    // The two bytes c3 a9 are one UTF-8 character, so the result has four characters, not five.
    QCOMPARE(textField(QByteArray("caf\xc3\xa9")), QStringLiteral("caf\u00e9"));
    // Surrounding blanks are ignored and the leading zeros do not make the number octal.
    QCOMPARE(numberField(QByteArray(" 0042 ")), 42u);
    // A partly numeric field gives 0, not 4. A caller cannot tell an unreadable or absent field
    // from a real 0.
    QCOMPARE(numberField(QByteArray("4x")), 0u);
    QCOMPARE(numberField(QVariant()), 0u);
    QCOMPARE(paddedNumber(5, 2), QByteArray("05"));
    // The width is a minimum: a longer number keeps all its digits.
    QCOMPARE(paddedNumber(123, 2), QByteArray("123"));
    QCOMPARE(paddedNumber(7, 3), QByteArray("007"));
}

void TestOpDevices::panelTypesAreRegistered_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("type");
    QTest::newRow("STANLEY panel") << "PlgLibDeviceStanley"
                                   << "BeMaintenanceDeviceStanley";
    QTest::newRow("STANLEY channel") << "PlgLibDeviceStanley"
                                     << "DStanleyChannel";
    QTest::newRow("generic panel") << "PlgLibDeviceOpenProtocol"
                                   << "BeMaintenanceDeviceOpenProtocol";
    QTest::newRow("generic channel") << "PlgLibDeviceOpenProtocol"
                                     << "DOpenProtocolChannel";
}

void TestOpDevices::panelTypesAreRegistered()
{
    QFETCH(QString, module);
    QFETCH(QString, type);
    // The helper returns the error text, which is empty on success, so a failing row prints its
    // reason.
    const QString error = StationTest::createRegisteredType(module, type);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestOpDevices::thePanelSendsAProgramToItsDevice()
{
    // The list has to contain 7, otherwise the plug-in would stop after the list request and no
    // selection would follow.
    driver(m_stanley).setAnswer(c_sendMid, 30, ScriptedDriver::replies({ listAnswer({ "07" }) }));
    driver(m_stanley).setAnswer(c_sendMid, 38, ScriptedDriver::replies({ midAnswer(5) }));
    // Declared before the component and the panel so that it is destroyed after them.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The panel is bound to the already loaded instance by its object id, so its requests arrive
    // at the driver scripted above.
    component.setData(
        QStringLiteral("import PlgLibDeviceStanley 1.0\nBeMaintenanceDeviceStanley { objectId: \"%1\" }\n")
            .arg(m_stanley.toString())
            .toUtf8(),
        QUrl());
    QScopedPointer<QObject> panel(component.create());
    QVERIFY2(panel, qPrintable(component.errorString()));
    // The panel connects while the event loop runs, so the test waits before it invokes anything.
    QTRY_VERIFY_WITH_TIMEOUT(panel->property("isConnected").toBool(), StationTest::c_eventuallyMs);

    // Not a number, or negative: nothing is sent.
    QMetaObject::invokeMethod(panel.data(), "setProgram", Q_ARG(QString, QStringLiteral("12a")));
    QMetaObject::invokeMethod(panel.data(), "setProgram", Q_ARG(QString, QStringLiteral("-1")));
    // The text is read as the number 7 and padded again to two digits, which is why "07" and not
    // "007" is expected below.
    QMetaObject::invokeMethod(panel.data(), "setProgram", Q_ARG(QString, QStringLiteral("007")));
    // One valid call makes two requests, the list and then the selection, so index 1 is the
    // selection.
    QVERIFY(driver(m_stanley).waitForRecords(c_sendMid, 2));
    QCOMPARE(sentMids(m_stanley).at(1).value("mid_param").toMap().value("0").toByteArray(), QByteArray("07"));
    // A request caused by "12a" or "-1" would raise this count above two.
    QCOMPARE(sentMids(m_stanley).size(), 2);
}

void TestOpDevices::aChannelShowsWhatItReads_data()
{
    // "read" goes into setValue(), "taken" is what that call returns and "shown" is what value()
    // gives afterwards.
    QTest::addColumn<QVariant>("read");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QVariant>("shown");
    QTest::newRow("[1]") << QVariant(QVariantList { 1 }) << true << QVariant(QStringLiteral("Loosening"));
    QTest::newRow("[0]") << QVariant(QVariantList { 0 }) << true << QVariant(QStringLiteral("Fastening"));
    // A code without a text is still accepted and shows as empty text.
    QTest::newRow("[2]") << QVariant(QVariantList { 2 }) << true << QVariant(QString());
    QTest::newRow("[9], no such code") << QVariant(QVariantList { 9 }) << true << QVariant(QString());
    // A list of more than one value is accepted too, but leaves an invalid variant instead of a
    // text.
    QTest::newRow("two values") << QVariant(QVariantList { 1, 0 }) << true << QVariant();
    QTest::newRow("true") << QVariant(true) << true << QVariant(QStringLiteral("Loosening"));
    QTest::newRow("false") << QVariant(false) << true << QVariant(QStringLiteral("Fastening"));
    // Only this row is refused by setValue().
    QTest::newRow("a map") << QVariant(QVariantMap { { "a", 1 } }) << false << QVariant();
}

void TestOpDevices::aChannelShowsWhatItReads()
{
    QFETCH(QVariant, read);
    QFETCH(bool, taken);
    QFETCH(QVariant, shown);
    // A fresh channel for each row, so the refused map is checked on a channel that has never held
    // a value.
    Channel channel({ { "id", "direction" } });
    QCOMPARE(channel.setValue(read), taken);
    QCOMPARE(channel.value(), shown);
}

void TestOpDevices::aChannelTakesItsTypeFromItsDefinition()
{
    // A value list with a single entry whose id is "type".
    const QVariantList typed { QVariantMap { { "id", "type" } } };
    // The type needs both the id "motorRun" and the "type" entry; the next two lines take one of
    // them away and get CeCtUnknown.
    QCOMPARE(Channel({ { "id", "motorRun" }, { "value", typed } }).type(), DOpDeviceChannel::CeCtBool);
    QCOMPARE(Channel({ { "id", "motorRun" } }).type(), DOpDeviceChannel::CeCtUnknown);
    QCOMPARE(Channel({ { "id", "other" }, { "value", typed } }).type(), DOpDeviceChannel::CeCtUnknown);
    QCOMPARE(Channel({ { "id", "direction" }, { "name", "Direction" } }).name(), QStringLiteral("Direction"));
}

void TestOpDevices::setProgramSelectsAListedJob()
{
    driver(m_stanley).setAnswer(c_sendMid, 30, ScriptedDriver::replies({ listAnswer({ "01", "05", "07" }) }));
    driver(m_stanley).setAnswer(c_sendMid, 38, ScriptedDriver::replies({ midAnswer(5) }));

    // The instruction names neither a spindle nor a time-out, so the checks below also fix the
    // defaults: spindle 1 and 3000 ms.
    const QVariantMap reply = m_bench.ask(m_stanley, QStringLiteral("setProgram"), { { "program", 5 } });
    QCOMPARE(reply.value(c_cmdSuccess), QVariant(true));

    const QList<ScriptedDriver::Record> records = driver(m_stanley).records(c_sendMid);
    QCOMPARE(records.size(), 2);
    // The whole map is compared, so an extra key such as mid_param in the list request would fail.
    QCOMPARE(records.at(0).parameters, (QVariantMap { { "mid_id", 30 }, { "spindle_Id", 1u } }));
    QCOMPARE(records.at(0).replyTimeout, 3000);
    // Program 5 goes out as the two-digit text "05" in field "0".
    QCOMPARE(records.at(1).parameters,
        (QVariantMap {
            { "mid_id", 38 }, { "mid_param", QVariantMap { { "0", QByteArray("05") } } }, { "spindle_Id", 1u } }));
}

void TestOpDevices::setProgramRefusals_data()
{
    QTest::addColumn<QVariantMap>("instruction");
    QTest::addColumn<QVariantMap>("listReply");
    QTest::addColumn<QVariantMap>("selectionReply");
    QTest::addColumn<bool>("success");
    // An empty map means that the list request must be the only one sent.
    QTest::addColumn<QVariantMap>("selection");
    // Empty text means that no error at all may be logged.
    QTest::addColumn<QString>("logLine");

    // Its count field "1" holds "03". If the search included that field, program 3 would be found
    // although the controller holds only 1, 5 and 7.
    const QVariantMap list = listAnswer({ "01", "05", "07" });
    const QVariantMap noSelection;
    // A program the controller does not hold is named in the log.
    QTest::newRow("only the count field reads 3")
        << QVariantMap { { "program", 3 } } << list << midAnswer(5) << false << noSelection
        << "ERROR: The controller does not hold program 3 (it holds: 1, 5, 7)";
    // The refusal names MID 30 in field "0" and ends the instruction: nothing is selected,
    // although a good selection answer is scripted.
    QTest::newRow("the list request is refused")
        << QVariantMap { { "program", 5 } } << midAnswer(4, { { "0", QByteArray("30") } }) << midAnswer(5) << false
        << noSelection << "ERROR: job request failed";
    // Here both requests go out, and only the second one fails.
    QTest::newRow("the selection is refused")
        << QVariantMap { { "program", 5 } } << list << midAnswer(4, { { "0", QByteArray("38") } }) << false
        << QVariantMap { { "mid_id", 38 }, { "mid_param", QVariantMap { { "0", QByteArray("05") } } },
               { "spindle_Id", 1u } }
        << "ERROR: set program failed";
    // Response id 5 without parameters is treated as a list with no programs, hence "none" in the
    // log line.
    QTest::newRow("another answer than the list is searched too")
        << QVariantMap { { "program", 5 } } << midAnswer(5) << midAnswer(5) << false << noSelection
        << "ERROR: The controller does not hold program 5 (it holds: none)";
    // An explicit spindle 0 is passed on and not replaced by the default 1.
    QTest::newRow("three digits are not cut, spindle 0 is sent")
        << QVariantMap { { "program", 123 }, { "spindle_Id", 0 } } << listAnswer({ "5", "123" }) << midAnswer(5) << true
        << QVariantMap { { "mid_id", 38 }, { "mid_param", QVariantMap { { "0", QByteArray("123") } } },
               { "spindle_Id", 0u } }
        << QString();
    // The nine numbers fill fields "2" to "10", and program 2 sits in field "10". The map sorts
    // its keys as text, so "10" comes right after "1" and before "2"; a search that relied on
    // position could miss it. The entry "2" also has to match although "02" is what gets sent.
    QTest::newRow("ten entries sort as text, all are searched")
        << QVariantMap { { "program", 2 } } << listAnswer({ "11", "12", "13", "14", "15", "16", "17", "18", "2" })
        << midAnswer(5) << true
        << QVariantMap { { "mid_id", 38 }, { "mid_param", QVariantMap { { "0", QByteArray("02") } } },
               { "spindle_Id", 1u } }
        << QString();
    // A missing program reads as 0, which this list holds, so "00" is selected and the instruction
    // succeeds.
    QTest::newRow("no program searches 0")
        << QVariantMap() << listAnswer({ "0" }) << midAnswer(5) << true
        << QVariantMap { { "mid_id", 38 }, { "mid_param", QVariantMap { { "0", QByteArray("00") } } },
               { "spindle_Id", 1u } }
        << QString();
}

void TestOpDevices::setProgramRefusals()
{
    QFETCH(QVariantMap, instruction);
    QFETCH(QVariantMap, listReply);
    QFETCH(QVariantMap, selectionReply);
    QFETCH(bool, success);
    QFETCH(QVariantMap, selection);
    QFETCH(QString, logLine);

    driver(m_stanley).setAnswer(c_sendMid, 30, ScriptedDriver::replies({ listReply }));
    // Scripted even for rows that expect no selection, so that a selection sent by mistake would
    // be answered well and show as a wrong result.
    driver(m_stanley).setAnswer(c_sendMid, 38, ScriptedDriver::replies({ selectionReply }));
    // Has to exist before the instruction is sent, as the error is logged while it is handled.
    LogCapture log;
    const QVariantMap reply = m_bench.ask(m_stanley, QStringLiteral("setProgram"), instruction);
    QCOMPARE(reply.value(c_cmdSuccess), QVariant(success));

    const QList<QVariantMap> mids = sentMids(m_stanley);
    // One request means the plug-in stopped after the list, two mean it went on to select.
    QCOMPARE(mids.size(), selection.isEmpty() ? 1 : 2);
    if (!selection.isEmpty())
        QCOMPARE(mids.at(1), selection);
    if (logLine.isEmpty()) {
        QCOMPARE(log.count(QStringLiteral("ERROR:")), 0);
    } else {
        const QList<LogCapture::Line> lines = log.linesContaining(logLine);
        // The error has to be logged exactly once, as critical, and has to carry the instruction
        // id and the command name.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().type, QtCriticalMsg);
        QVERIFY(lines.first().text.contains(QStringLiteral("instructionId =")));
        QVERIFY(lines.first().text.contains(QStringLiteral("d_cmd_setProgram")));
    }
}

void TestOpDevices::setProgramWithoutAListSelectsDirectly_data()
{
    QTest::addColumn<QVariantMap>("listReply");
    QTest::addColumn<QVariantMap>("selectionReply");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("reason");
    // A controller without the optional list upload answers "unknown MID".
    const QVariantMap unknown = midAnswer(4, { { "-1", QByteArray("003099") } });
    // The answer has the list's response id, but its content is one raw field without a separate
    // count or numbers.
    const QVariantMap unreadable = midAnswer(31, { { "unreadable", QByteArray("03xx0507") } });
    // The refusals here hold four digits for the refused MID and two for the error code in field
    // "-1": "003099" is MID 30, error 99. Unlike the refusal in setProgramRefusals_data(), this
    // one does not end the instruction.
    QTest::newRow("no list, the program is held") << unknown << midAnswer(5) << true << QString();
    // Error 20 to MID 38 is reported as a program that is not held.
    QTest::newRow("no list, the controller holds no such job")
        << unknown << midAnswer(4, { { "-1", QByteArray("003820") } }) << false
        << "the controller does not hold program 9";
    // Any other code is passed on as a number: "003801" gives error 1.
    QTest::newRow("no list, the controller refuses otherwise")
        << unknown << midAnswer(4, { { "-1", QByteArray("003801") } }) << false
        << "the controller refused program 9 (error 1)";
    QTest::newRow("a list that cannot be read") << unreadable << midAnswer(5) << true << QString();
}

void TestOpDevices::setProgramWithoutAListSelectsDirectly()
{
    // The reasons are compared word for word in English, so these texts have to be loaded before
    // the instruction runs.
    const StationTest::ScopedStationTexts texts(QStringLiteral("en_GB"));
    QVERIFY(texts.isLoaded());
    QFETCH(QVariantMap, listReply);
    QFETCH(QVariantMap, selectionReply);
    QFETCH(bool, success);
    QFETCH(QString, reason);
    driver(m_stanley).setAnswer(c_sendMid, 30, ScriptedDriver::replies({ listReply }));
    driver(m_stanley).setAnswer(c_sendMid, 38, ScriptedDriver::replies({ selectionReply }));
    const QVariantMap reply = m_bench.ask(m_stanley, QStringLiteral("setProgram"), { { "program", 9 } });
    QCOMPARE(reply.value(c_cmdSuccess), QVariant(success));
    // A reply without errDetails reads as empty text, which is what the successful rows expect.
    QCOMPARE(reply.value("errDetails").toString(), reason);
    const QList<QVariantMap> mids = sentMids(m_stanley);
    // In each row the selection follows the list request, even though no list could be used.
    QCOMPARE(mids.size(), 2);
    QCOMPARE(mids.at(1).value("mid_id"), QVariant(38));
    QCOMPARE(mids.at(1).value("mid_param").toMap().value("0"), QVariant(QByteArray("09")));
}

void TestOpDevices::aProgramTheControllerDoesNotHoldIsNamed()
{
    const StationTest::ScopedStationTexts texts(QStringLiteral("en_GB"));
    QVERIFY(texts.isLoaded());
    // Without an opType the generic device asks for the list with MID 10. The count "002" is in
    // field "0" here, and the log line below shows that it is not taken for a program: only 1 and
    // 4 are named.
    driver(m_generic).setAnswer(c_sendMid, 10, ScriptedDriver::replies({ midAnswer(11,
        { { "0", QByteArray("002") }, { "1", QByteArray("001") }, { "2", QByteArray("004") } }) }));
    LogCapture log;
    const QVariantMap reply = m_bench.ask(m_generic, QStringLiteral("setProgram"), { { "program", 9 } });
    QCOMPARE(reply.value(c_cmdSuccess), QVariant(false));
    // The operator reads it, the log says it.
    QCOMPARE(reply.value("errDetails").toString(), QStringLiteral("the controller does not hold program 9"));
    QCOMPARE(log.count(QStringLiteral("ERROR: The controller does not hold program 9 (it holds: 1, 4)")), 1);
    // As the list could be read and lacks program 9, no selection is sent.
    QCOMPARE(sentMids(m_generic).size(), 1);
}

void TestOpDevices::setProgramWithoutAnswerSetsNoSuccess()
{
    // The driver stays silent: the request gets at most 0.9 of the tool's
    // reply time-out, and no success is ever reported.
    const auto exchange
        = m_bench.send(m_stanley, QStringLiteral("setProgram"), { { "program", 5 }, { "replyTimeout", 1000 } });
    QVERIFY(driver(m_stanley).waitForRecords(c_sendMid, 1));
    // 0.9 of the 1000 ms in the instruction is 900 ms, which is below the 3000 ms used when no
    // time-out is given.
    QCOMPARE(driver(m_stanley).records(c_sendMid).first().replyTimeout, 900);
    // The check passes only when the full 1500 ms go by, which reaches past the tool's 1000 ms. It
    // looks for the key itself, so a cmd_success of false would fail as well.
    QVERIFY(!StationTest::waitUntil(
        [&] {
            return std::any_of(exchange->replies.cbegin(), exchange->replies.cend(),
                [](const QVariantMap &reply) { return reply.contains(c_cmdSuccess); });
        },
        1500));
    // Silence leads neither to a second list request nor to a selection.
    QCOMPARE(sentMids(m_stanley).size(), 1);
}

void TestOpDevices::anInstanceWithoutDriverSendsNothing()
{
    const auto exchange = m_bench.send(m_lonely, QStringLiteral("setProgram"), { { "program", 5 } });
    // Either a reply or the end of the exchange is accepted as the outcome.
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty() || exchange->ended; }));
    // QList::value() gives an empty map when there is no reply, which then reads as no success.
    QVERIFY(!exchange->replies.value(0).value(c_cmdSuccess).toBool());
    // m_stanley comes from the same plug-in, so this shows that the request did not stray to the
    // other instance's driver.
    QVERIFY(driver(m_stanley).records().isEmpty());
}

void TestOpDevices::genericDeviceChoosesJobsOrParameterSets_data()
{
    QTest::addColumn<QVariant>("opType");
    QTest::addColumn<int>("listMid");
    QTest::addColumn<int>("selectMid");
    QTest::addColumn<QByteArray>("program");
    // Jobs are padded to two digits, parameter sets to three: program 7 is "07" for MID 38 but
    // "007" for MID 18.
    QTest::newRow("job") << QVariant("job") << 30 << 38 << QByteArray("07");
    // The comparison is case-sensitive; anything here other than "job" falls back to parameter
    // sets.
    QTest::newRow("Job is no job") << QVariant("Job") << 10 << 18 << QByteArray("007");
    QTest::newRow("no operation type") << QVariant() << 10 << 18 << QByteArray("007");
}

void TestOpDevices::genericDeviceChoosesJobsOrParameterSets()
{
    QFETCH(QVariant, opType);
    QFETCH(int, listMid);
    QFETCH(int, selectMid);
    QFETCH(QByteArray, program);

    driver(m_generic).setAnswer(c_sendMid, listMid, ScriptedDriver::replies({ listAnswer({ "3", "7" }) }));
    driver(m_generic).setAnswer(c_sendMid, selectMid, ScriptedDriver::replies({ midAnswer(5) }));
    QVariantMap instruction { { "program", 7 } };
    // For the row without an operation type the key is left out altogether.
    if (opType.isValid())
        instruction.insert(QStringLiteral("opType"), opType);
    QCOMPARE(m_bench.ask(m_generic, QStringLiteral("setProgram"), instruction).value(c_cmdSuccess), QVariant(true));

    const QList<QVariantMap> mids = sentMids(m_generic);
    QCOMPARE(mids.size(), 2);
    QCOMPARE(mids.at(0).value("mid_id"), QVariant(listMid));
    QCOMPARE(mids.at(1).value("mid_id"), QVariant(selectMid));
    QCOMPARE(mids.at(1).value("mid_param").toMap().value("0").toByteArray(), program);
}

void TestOpDevices::genericDeviceMaySkipTheSelection()
{
    // No answer is scripted, so the success can only come from the plug-in itself.
    const QVariantMap reply = m_bench.ask(m_ignoring, QStringLiteral("setProgram"), { { "program", 9 } });
    QCOMPARE(reply.value(c_cmdSuccess), QVariant(true));
    QVERIFY(driver(m_ignoring).records().isEmpty());
}

void TestOpDevices::listenSubscribesWithTheDefaultMids()
{
    // The instruction is empty, so all MIDs checked below are the plug-in's defaults.
    const auto exchange = m_bench.send(m_stanley, QStringLiteral("listenEventsData"), {});
    QVERIFY(driver(m_stanley).waitForRecords(QStringLiteral("subscribe"), 1));
    const ScriptedDriver::Record record = driver(m_stanley).records(QStringLiteral("subscribe")).first();
    QCOMPARE(record.replyTimeout, 2000);
    // Together with the eight keys checked below, this count rules out any further key.
    QCOMPARE(record.parameters.size(), 8);
    QCOMPARE(record.parameters.value("mid_id"), QVariant(34u));
    QCOMPARE(record.parameters.value("revision"), QVariant(1));
    QCOMPARE(record.parameters.value("spindle_Id"), QVariant(1u));
    // value() gives an invalid variant for a missing key too, so the key's presence needs its own
    // check.
    QVERIFY(record.parameters.contains("mid_param"));
    QVERIFY(!record.parameters.value("mid_param").isValid());
    QCOMPARE(record.parameters.value("mid_id_unsubscribe"), QVariant(37u));
    QCOMPARE(record.parameters.value("mid_id_result").toInt(), 35);
    QCOMPARE(record.parameters.value("mid_id_ack").toInt(), 36);
    QCOMPARE(record.parameters.value("subscription"), QVariant(true));
    // The unsubscribe has to go out even though the subscription was never answered. Stopping here
    // also keeps the order from running on into the next test, because init() clears only answers
    // and records.
    m_bench.stop(exchange);
    QVERIFY(driver(m_stanley).waitForRecords(QStringLiteral("unsubscribe"), 1));
}

void TestOpDevices::listenPassesEveryResultUpUntilStopped()
{
    driver(m_generic).setAnswer(QStringLiteral("subscribe"), ScriptedDriver::replies({ subscription(true) }));
    LogCapture log;
    const auto exchange = m_bench.send(m_generic, QStringLiteral("listenEventsData"),
        { { "mid_id", 60 }, { "mid_id_result", 61 }, { "mid_id_ack", 62 }, { "mid_id_unsubscribe", 63 } });
    // The confirmation itself is the first reply passed up, with response id 0 and without the
    // is_subscripted flag.
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.first(), (QVariantMap { { "response_id", 0 }, { "parameters", QVariantMap() } }));
    const ScriptedDriver::Record subscribe = driver(m_generic).records(QStringLiteral("subscribe")).first();
    QCOMPARE(subscribe.replyTimeout, 2000);
    const QVariantMap sent = subscribe.parameters;
    QCOMPARE(sent.size(), 8);
    QCOMPARE(sent.value("mid_id"), QVariant(60u));
    QCOMPARE(sent.value("revision"), QVariant(1));
    QCOMPARE(sent.value("spindle_Id"), QVariant(1u));
    QVERIFY(!sent.value("mid_param").isValid());
    QCOMPARE(sent.value("mid_id_result").toInt(), 61);
    QCOMPARE(sent.value("mid_id_ack").toInt(), 62);
    QCOMPARE(sent.value("mid_id_unsubscribe"), QVariant(63u));
    QCOMPARE(sent.value("subscription"), QVariant(true));

    const QVariantMap result { { "1", QByteArray("0001") }, { "2", QByteArray("OK") }, { "spindleId", 1 } };
    // The return value of 1 shows that the push reached exactly one open subscription.
    QCOMPARE(driver(m_generic).push(QStringLiteral("subscribe"), subscription(true, 61, result)), 1);
    QVERIFY(m_bench.waitForReplies(exchange, 2));
    QCOMPARE(exchange->replies.at(1), (QVariantMap { { "response_id", 61 }, { "parameters", result } }));

    // The driver's keep-alive repeat brings nothing new; the next result does.
    QCOMPARE(driver(m_generic).repeat(QStringLiteral("subscribe")), 1);
    // Differs from the first result, so it can be told apart from the repeat. Had the repeat been
    // passed up, it would stand at index 2, where this result is expected.
    const QVariantMap next { { "1", QByteArray("0002") }, { "spindleId", 1 } };
    driver(m_generic).push(QStringLiteral("subscribe"), subscription(true, 61, next));
    QVERIFY(m_bench.waitForReplies(exchange, 3));
    QCOMPARE(exchange->replies.at(2).value("parameters").toMap(), next);

    m_bench.stop(exchange);
    QVERIFY(driver(m_generic).waitForRecords(QStringLiteral("unsubscribe"), 1));
    // The order closes only after the event loop has run on, so the final counts are taken after
    // this wait.
    QTRY_COMPARE_WITH_TIMEOUT(
        driver(m_generic).openOrders(QStringLiteral("subscribe")), 0, StationTest::c_eventuallyMs);
    QCOMPARE(driver(m_generic).records(QStringLiteral("unsubscribe")).size(), 1);
    // The confirmation and two results; stopping adds no reply of its own.
    QCOMPARE(exchange->replies.size(), 3);
    QCOMPARE(log.count(QStringLiteral("ERROR:")), 0);
}

void TestOpDevices::aRefusedSubscriptionEndsTheListening()
{
    driver(m_stanley).setAnswer(QStringLiteral("subscribe"), ScriptedDriver::replies({ subscription(false) }));
    LogCapture log;
    const auto exchange
        = m_bench.send(m_stanley, QStringLiteral("listenEventsData"), { { "mid_id", 60 }, { "mid_id_result", 61 } });
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    const QVariantMap reply = exchange->replies.first();
    // A refusal keeps the response id and the parameters and adds doneOk = false, which a
    // confirmation does not carry.
    QCOMPARE(reply.value("doneOk"), QVariant(false));
    QCOMPARE(reply.value("response_id"), QVariant(0));
    QCOMPARE(reply.value("parameters"), QVariant(QVariantMap()));

    const QList<LogCapture::Line> lines
        = log.linesContaining(QStringLiteral("ERROR: Subscription failed for instructionId ="));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().text.contains(QStringLiteral("d_cmd_listen_events_data")));
    // A refused subscription is still unsubscribed and its order closed.
    QVERIFY(driver(m_stanley).waitForRecords(QStringLiteral("unsubscribe"), 1));
    QTRY_COMPARE_WITH_TIMEOUT(
        driver(m_stanley).openOrders(QStringLiteral("subscribe")), 0, StationTest::c_eventuallyMs);
    // The order's end repeats the failure and closes the tool's instruction.
    QTRY_VERIFY_WITH_TIMEOUT(exchange->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
    // There may be more than one reply by now, and none of them may report success.
    for (const QVariantMap &each : exchange->replies)
        QCOMPARE(each.value("doneOk"), QVariant(false));
}

void TestOpDevices::anUnansweredSubscriptionEndsTheListening()
{
    const auto exchange
        = m_bench.send(m_stanley, QStringLiteral("listenEventsData"), { { "mid_id", 60 }, { "replyTimeout", 1000 } });
    // The limit of 8000 ms leaves ample room beyond the 1000 ms time-out of the instruction.
    QVERIFY(m_bench.waitForReplies(exchange, 1, 8000));
    // With no answer to pass on, the reply holds doneOk alone, unlike the one for a refusal.
    QCOMPARE(exchange->replies.first(), (QVariantMap { { "doneOk", false } }));
    QTRY_VERIFY_WITH_TIMEOUT(exchange->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
}

void TestOpDevices::aSubscriptionTheDriverEndsEndsTheListening()
{
    driver(m_stanley).setAnswer(QStringLiteral("subscribe"), ScriptedDriver::replies({ subscription(true) }));
    const auto exchange = m_bench.send(m_stanley, QStringLiteral("listenEventsData"), { { "mid_id", 60 } });
    // The subscription has to be confirmed first, so that what follows is the loss of a running
    // one and not a refusal.
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.first(), (QVariantMap { { "response_id", 0 }, { "parameters", QVariantMap() } }));

    // The driver gives the subscription up (its link fell): the tool must
    // not wait on for results that no longer come.
    LogCapture log;
    // Ends the one open order from the driver's side; the tool has not asked for a stop.
    QCOMPARE(driver(m_stanley).abort(QStringLiteral("subscribe")), 1);
    QTRY_VERIFY_WITH_TIMEOUT(exchange->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
    QCOMPARE(exchange->replies.last().value("doneOk"), QVariant(false));
    // The loss is logged with the same line as a refusal, and only once.
    QCOMPARE(log.linesContaining(QStringLiteral("ERROR: Subscription failed for instructionId =")).size(), 1);
}

// Runs the tests under a QCoreApplication, which supplies the event loop for the waits without
// needing a display.
QTEST_GUILESS_MAIN(TestOpDevices)
#include "tst_op_devices.moc"
