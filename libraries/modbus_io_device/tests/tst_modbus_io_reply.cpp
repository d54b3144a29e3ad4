/*
 * Checks the verdicts on driver replies and the 16-bit address sums, mostly with data tables. A
 * function ending in _data() runs first and fills the rows, then the test of the same name runs
 * once per row. The names and types given to QFETCH must match the columns added there. The
 * functions under test need no event loop, so the tests run without an application object.
 */
#include <modbus_io_device/d_modbus_io_channels.h>
#include <modbus_io_device/d_modbus_io_reply.h>
#include <utilities/tools/d_utilities_conversions.h>

#include <QtTest>

using ModbusIoDevice::ReplyFault;

// Makes the enumeration known to the meta-type system, through which QTest stores the cells of a
// ReplyFault column.
Q_DECLARE_METATYPE(ModbusIoDevice::ReplyFault)

/*
 * How a driver reply's "values" is judged, and the address sums that
 * must not wrap onto another output.
 */
class TestModbusIoReply : public QObject
{
    Q_OBJECT

private slots:
    void repliesAreJudgedByTheirValues_data();
    void repliesAreJudgedByTheirValues();
    void writeRepliesTellADoneWrite_data();
    void writeRepliesTellADoneWrite();
    void readRepliesWithoutAListAreTold();
    void addressSumsDoNotWrap_data();
    void addressSumsDoNotWrap();
};

void TestModbusIoReply::repliesAreJudgedByTheirValues_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<ReplyFault>("fault");
    QTest::addColumn<QString>("text");

    QTest::newRow("one value") << QVariantMap { { "values", QVariantList { 1 } } } << ReplyFault::None << QString();
    // The first value is 0 and there is still no fault: this check asks for a list with elements,
    // not for an acknowledgement.
    QTest::newRow("two values") << QVariantMap { { "values", QVariantList { 0, 1 } } } << ReplyFault::None
                                << QString();
    // "doneOk" plays no part in this check; the fault comes from the missing "values" alone.
    QTest::newRow("exception: no values") << QVariantMap { { "doneOk", false } } << ReplyFault::NoValues
                                          << "ERROR: Reply data is not in the correct format";
    QTest::newRow("a number") << QVariantMap { { "values", 5 } } << ReplyFault::NotAList
                              << "ERROR: Values list in reply data is not in the correct format";
    // The text would convert to the number 1, but it is not a list and is not taken for one.
    QTest::newRow("a text") << QVariantMap { { "values", "1" } } << ReplyFault::NotAList
                            << "ERROR: Values list in reply data is not in the correct format";
    QTest::newRow("empty") << QVariantMap { { "values", QVariantList() } } << ReplyFault::EmptyList
                           << "ERROR: Reply Values list is empty";
}

void TestModbusIoReply::repliesAreJudgedByTheirValues()
{
    QFETCH(QVariantMap, reply);
    QFETCH(ReplyFault, fault);
    QFETCH(QString, text);

    // The marker element shows whether the list was touched: on a fault it must still be there,
    // otherwise the reply's own list must have replaced it.
    QVariantList values { QStringLiteral("untouched") };
    QCOMPARE(ModbusIoDevice::checkReplyValues(reply, &values), fault);
    QCOMPARE(ModbusIoDevice::replyFaultText(fault), text);
    QCOMPARE(values, fault == ReplyFault::None ? reply.value("values").toList() : QVariantList { "untouched" });
}

void TestModbusIoReply::writeRepliesTellADoneWrite_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<bool>("done");
    QTest::addColumn<ReplyFault>("fault");

    QTest::newRow("echoed") << QVariantMap { { "values", QVariantList { 1 } } } << true << ReplyFault::None;
    // A refused write is a proper answer, so it gives false without a fault to log.
    QTest::newRow("not echoed") << QVariantMap { { "values", QVariantList { 0 } } } << false << ReplyFault::None;
    // The same lack of "values" that checkReplyValues() reports as NoValues counts here as a done
    // write without a fault.
    QTest::newRow("no values") << QVariantMap() << true << ReplyFault::None;
    QTest::newRow("refused by the driver") << QVariantMap { { "doneOk", false } } << false << ReplyFault::None;
    QTest::newRow("no values, done") << QVariantMap { { "doneOk", true } } << true << ReplyFault::None;
    QTest::newRow("empty") << QVariantMap { { "values", QVariantList() } } << false << ReplyFault::EmptyList;
    QTest::newRow("a number") << QVariantMap { { "values", 5 } } << false << ReplyFault::NotAList;
}

void TestModbusIoReply::writeRepliesTellADoneWrite()
{
    QFETCH(QVariantMap, reply);
    QFETCH(bool, done);
    QFETCH(ReplyFault, fault);

    // No row expects NoValues, so a writeDone() that left the fault unset would fail in every row.
    ReplyFault found = ReplyFault::NoValues;
    QCOMPARE(ModbusIoDevice::writeDone(reply, &found), done);
    QCOMPARE(found, fault);
}

void TestModbusIoReply::readRepliesWithoutAListAreTold()
{
    // An empty list passes for a read, whereas checkReplyValues() calls it EmptyList.
    QCOMPARE(ModbusIoDevice::readReplyFaultText({ { "values", QVariantList() } }), QString());
    const QVariantMap noValues { { "doneOk", true } };
    // The expected text uses the same conversion as the function, so this comparison does not
    // depend on how a map is printed; the check after it pins only the opening "MAP(".
    QCOMPARE(ModbusIoDevice::readReplyFaultText(noValues),
        QStringLiteral("ERROR: replyData does not contain a values field ") + convVariantMapToString(noValues));
    QVERIFY(ModbusIoDevice::readReplyFaultText({ { "values", 5 } }).startsWith("ERROR: replyData values is not a list MAP("));
}

void TestModbusIoReply::addressSumsDoNotWrap_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("sum");

    QTest::newRow("status of output 2") << 16 << 2 << true << 18;
    // 65530 + 5 is 65535, the highest address that fits; the next row goes one further and must be
    // refused.
    QTest::newRow("last address") << 65530 << 5 << true << 65535;
    // The 0 here stands for the refusal. As 0 + 0 also gives 0, only the flag tells the two apart.
    QTest::newRow("one beyond") << 65530 << 6 << false << 0;
}

void TestModbusIoReply::addressSumsDoNotWrap()
{
    QFETCH(int, base);
    QFETCH(int, offset);
    QFETCH(bool, fits);
    QFETCH(int, sum);

    // Starting from the opposite of the expected flag makes the test fail if addressSum() does not
    // set it.
    bool ok = !fits;
    QCOMPARE(int(ModbusIoDevice::addressSum(quint16(base), quint16(offset), &ok)), sum);
    QCOMPARE(ok, fits);
}

QTEST_APPLESS_MAIN(TestModbusIoReply)
#include "tst_modbus_io_reply.moc"
