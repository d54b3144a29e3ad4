/*
 * Checks two decoders against fixed bytes and registers, without a controller: the one for the
 * identification block and the one for values taken from an event block. Blocks written in hex go
 * straight into DCmdGetInfo::decode, and the models it returns are compared with the tables of
 * QuendoProductData, so that no product name is repeated here. Register lists go into the static
 * parseModbusValue, whose failures show as an invalid QVariant and one line in the log. The tests
 * share no state and can run in any order.
 */
#include "d_cmd_getInfo.h"
#include "d_cmd_listenEvents.h"
#include "quendo_product_data.h"

#include <test_support/log_capture.h>

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace QuendoDevice;

namespace {

// Splits a float into two registers, high word first, as parseModbusValue expects them. 1.0 has
// the bits 0x3F800000 and becomes 16256 and 0.
QVariantList floatRegisters(float value)
{
    quint32 bits = 0;
    // Copies the bit pattern; a cast of the number would convert its value, and reading it through
    // another pointer type is undefined behaviour.
    std::memcpy(&bits, &value, sizeof bits);
    return { uint(bits >> 16), uint(bits & 0xFFFF) };
}

} // namespace

/*
 * What the Quendo device makes of the controller's bytes: the
 * identification block and the registers of an event block.
 */
class TestQuendoDecoding : public QObject
{
    Q_OBJECT

private slots:
    void identificationBlocks_data();
    void identificationBlocks();
    void theReferencePicksTheScrewdriverFamily();
    void productTablesHaveTheirSizes();
    void registerValues_data();
    void registerValues();
    void floatsNoIntegerHoldsAreRefused_data();
    void floatsNoIntegerHoldsAreRefused();
};

void TestQuendoDecoding::identificationBlocks_data()
{
    // The block length decides how the bytes after the version are read, so the rows are named
    // after it.
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("generation");
    QTest::addColumn<int>("number");

    // The version is in bytes 6 and 7, high byte first: 0x0FAC = 4012 becomes 4.01.2. The five
    // bytes after it are the serial, written last byte first.
    QTest::newRow("13 bytes, firmware 4012") << QByteArray::fromHex("000000010003"
                                                                    "0FAC"
                                                                    "0102030405")
                                             << true << "4.01.2"
                                             << "0504030201" << 2 << 4012;
    // In a 12-byte block the last four bytes are a date: the year with its low byte first (E7 07
    // is 0x07E7 = 2023), then the month 5 and the day 12. Firmware 3999 is the last number of
    // generation 1.
    QTest::newRow("12 bytes, firmware 3999") << QByteArray::fromHex("000000010003"
                                                                    "0F9F"
                                                                    "E707050C")
                                             << true << "3.99.9"
                                             << "12.05.2023" << 1 << 3999;
    // 4000 is the first number of generation 2. A date of zeros isn't rejected but printed digit
    // by digit.
    QTest::newRow("12 bytes, firmware 4000") << QByteArray::fromHex("000000020001"
                                                                    "0FA0"
                                                                    "00000000")
                                             << true << "4.00.0"
                                             << "00.00.0000" << 2 << 4000;
    // The serial still comes from bytes 8 to 12, and the four bytes after it are left out. Each
    // byte is written as two decimal digits, so 0A appears as 10.
    QTest::newRow("17 bytes") << QByteArray::fromHex("000000010003"
                                                     "0FAC"
                                                     "01020A0405"
                                                     "00000000")
                              << true << "4.01.2"
                              << "0504100201" << 2 << 4012;
    // Too short to be recognised: the version and the serial stay empty, the number is 0 and the
    // generation falls back to 1, as it does for an empty block.
    QTest::newRow("10 bytes") << QByteArray::fromHex("00000001000300000000") << false << ""
                              << "" << 1 << 0;
    QTest::newRow("none") << QByteArray() << false << ""
                          << "" << 1 << 0;
}

void TestQuendoDecoding::identificationBlocks()
{
    QFETCH(QByteArray, block);
    // decode() works on the bytes and the reference text alone, so the command can be built with a
    // null argument.
    DCmdGetInfo command(nullptr);
    const DCmdGetInfo::Identification identity = command.decode(block, QString());
    QTEST(identity.recognised, "recognised");
    QTEST(identity.version, "version");
    QTEST(identity.screwdriverSerial, "serial");
    QTEST(identity.softwareGeneration, "generation");
    QTEST(identity.versionNumber, "number");
    if (!identity.recognised) {
        QCOMPARE(identity.controllerModel, QStringLiteral("????"));
        QCOMPARE(identity.screwdriverModel, QStringLiteral("????"));
    } else {
        // Without a family marker the controller model stands for the screwdriver's.
        QCOMPARE(identity.screwdriverModel, identity.controllerModel);
    }
}

void TestQuendoDecoding::theReferencePicksTheScrewdriverFamily()
{
    DCmdGetInfo command(nullptr);
    const QuendoProductData &data = QuendoProductData::instance();
    const QByteArray key3 = QByteArray::fromHex("000000010003"
                                                "0FAC"
                                                "0102030405");
    // The marker may stand anywhere in the reference text. It chooses the table, and the 3 in byte
    // 5 of the block chooses the entry.
    QCOMPARE(command.decode(key3, "line QUENDO 2").screwdriverModel, data.screwdriverModels("QUENDO").value(3));
    // The first marker in the order QNTC, QUENDO, KORB wins, whatever its place.
    QCOMPARE(command.decode(key3, "KORB QNTC").screwdriverModel, data.screwdriverModels("QNTC").value(3));
    // Markers are matched by letter case: quendo in small letters counts as no marker, so the
    // controller model is used.
    QCOMPARE(command.decode(key3, "quendo").screwdriverModel, command.decode(key3, "").controllerModel);
    const QByteArray key99 = QByteArray::fromHex("000000010063"
                                                 "0FAC"
                                                 "0102030405");
    // 0x63 is 99, which the KORB table doesn't contain. An unknown key gives the question marks
    // and not the controller model, because a marker was found.
    QCOMPARE(command.decode(key99, "KORB").screwdriverModel, QStringLiteral("????"));
    // A 17-byte block: code 1 takes the family prefix of byte 10, any other code is unknown.
    const QByteArray code2 = QByteArray::fromHex("000000020003"
                                                 "0FAC"
                                                 "01020A0405"
                                                 "00000000");
    QCOMPARE(command.decode(code2, "").controllerModel, QStringLiteral("????"));
    const QByteArray family7 = QByteArray::fromHex("000000010003"
                                                   "0FAC"
                                                   "0102070405"
                                                   "00000000");
    // Family 7 has no prefix. The model is then empty, unlike the question marks that an unknown
    // code gives.
    QCOMPARE(command.decode(family7, "").controllerModel, QString());
    const QByteArray code4 = QByteArray::fromHex("000000040003"
                                                 "0FAC"
                                                 "0102030405");
    // A 13-byte block knows its codes from a table, and 4 isn't in it.
    QCOMPARE(command.decode(code4, "").controllerModel, QStringLiteral("????"));
}

void TestQuendoDecoding::productTablesHaveTheirSizes()
{
    const QuendoProductData &data = QuendoProductData::instance();
    // The sizes guard against entries lost or added by accident when the tables are edited.
    QCOMPARE(data.screwdriverModels("QNTC").size(), 21);
    QCOMPARE(data.screwdriverModels("QUENDO").size(), 18);
    QCOMPARE(data.screwdriverModels("KORB").size(), 10);
    // Codes 1 and 2 name the same models for 12 and 13, whereas code 3 is known for 13 only.
    QCOMPARE(data.controllerModel(12, 1), data.controllerModel(13, 1));
    QCOMPARE(data.controllerModel(12, 2), data.controllerModel(13, 2));
    QVERIFY(data.controllerModel(13, 3) != QStringLiteral("????"));
    QCOMPARE(data.controllerModel(12, 3), QStringLiteral("????"));
    for (quint8 family : { 1, 2, 10, 15, 19 }) {
        const QString prefix = data.familyPrefix(family);
        // The limit of three characters also rules out the four question marks, and the lower one
        // an empty prefix. The message shows the prefix that failed.
        QVERIFY2(prefix.size() >= 2 && prefix.size() <= 3 && prefix == prefix.toUpper(), qPrintable(prefix));
    }
}

void TestQuendoDecoding::registerValues_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("logLine");

    // Start and end are indexes from 0, both inclusive, so this block has the valid indexes 0 to
    // 3.
    const QVariantList block { 7, 8, 9, 10 };
    // For int only the start counts: the range 1 to 3 still gives the single value at index 1.
    QTest::newRow("int") << block << 1 << 3 << "int" << QVariant(8) << "";
    QTest::newRow("list") << block << 1 << 3 << "list" << QVariant(QVariantList { 8, 9, 10 }) << "";
    QTest::newRow("one-element list") << block << 2 << 2 << "list" << QVariant(QVariantList { 9 }) << "";
    // Both indexes are within the block, so a reversed range isn't an error; it gives an empty
    // list and nothing is expected in the log.
    QTest::newRow("reversed list") << block << 3 << 2 << "list" << QVariant(QVariantList()) << "";
    QTest::newRow("1.0") << floatRegisters(1.0f) << 0 << 1 << "float" << QVariant(100) << "";
    // A float is returned as an integer of hundredths: 3.1415927 × 100 is cut to 314.
    QTest::newRow("pi") << floatRegisters(3.1415927f) << 0 << 1 << "float" << QVariant(314) << "";
    QTest::newRow("-1.0") << floatRegisters(-1.0f) << 0 << 1 << "float" << QVariant(-100) << "";
    QTest::newRow("end beyond the block")
        << block << 3 << 4 << "list" << QVariant() << "ERROR: cannot parse modbus value, index is incorrect";
    QTest::newRow("negative start") << block << -1 << 0 << "int" << QVariant()
                                    << "ERROR: cannot parse modbus value, index is incorrect";
    // Indexes 0 to 2 are all valid here; the refusal is due to the count of three registers, as a
    // float takes exactly two.
    QTest::newRow("float over three") << block << 0 << 2 << "float" << QVariant()
                                      << "Erreur : type float nécessite exactement deux registres.";
    // Type names are matched by letter case, so Int isn't int.
    QTest::newRow("unknown type") << block << 0 << 0 << "Int" << QVariant() << "ERROR: modbus type inconnu: \"Int\"";
}

void TestQuendoDecoding::registerValues()
{
    QFETCH(QVariantList, values);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, type);
    QFETCH(QVariant, expected);
    QFETCH(QString, logLine);
    // Set up before the call, so that it catches the line logged during parsing.
    StationTest::LogCapture log;
    const QVariant value = DCmdListenEvents::parseModbusValue(values, start, end, type);
    QCOMPARE(value, expected);
    // Rows without an expected line leave the log unchecked; the others require the line exactly
    // once.
    if (!logLine.isEmpty())
        QCOMPARE(log.count(logLine), 1);
}

void TestQuendoDecoding::floatsNoIntegerHoldsAreRefused_data()
{
    QTest::addColumn<float>("number");
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity();
    // The limit applies after scaling by 100. 3.0e7 itself would fit a 32-bit integer, but 3.0e9
    // is above 2147483647; likewise -2.2e9 is below -2147483648.
    QTest::newRow("beyond int32 once scaled") << 3.0e7f;
    QTest::newRow("below int32 once scaled") << -2.2e7f;
}

void TestQuendoDecoding::floatsNoIntegerHoldsAreRefused()
{
    QFETCH(float, number);
    StationTest::LogCapture log;
    // The result has to be an invalid QVariant, which a caller can tell from a measured 0.
    QCOMPARE(DCmdListenEvents::parseModbusValue(floatRegisters(number), 0, 1, "float"), QVariant());
    QCOMPARE(log.count(QStringLiteral("ERROR: float value out of the integer range")), 1);
}

QTEST_GUILESS_MAIN(TestQuendoDecoding)
#include "tst_quendo_decoding.moc"
