/*
 * Checks the conversion functions of the utilities library against fixed expectations: text to
 * numbers and back, column letters, wildcard patterns, ids to UUID text, bits, raw bytes, and the
 * display text of variants and JSON. Where a slot has a twin whose name ends in _data, Qt Test
 * runs the twin first to fill a table, then runs the slot once per row; the slot fetches the
 * columns by name, calls the function and compares. The other slots hold their expectations
 * themselves. Slots and rows share no state, so one can be added or run alone without regard to
 * the order.
 */
#include <utilities/d_utilities.h>

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLine>
#include <QRect>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

#include <cmath>
#include <limits>

// An empty type that the converters have no special case for. variantText uses it to see what they
// show for a foreign type: its registered name and no value.
struct ConversionProbe
{
};
// Must stand outside any namespace and before the first QVariant::fromValue() of the type. The
// name given here is the one that appears in the expected text "[userType: ConversionProbe]".
Q_DECLARE_METATYPE(ConversionProbe)

class TestConversions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name through the meta-object. A table belongs to its test only
    // by the suffix _data, so both must be renamed together; otherwise the test fetches columns
    // that no longer exist.
    void stringToSmallUnsigned_data();
    void stringToSmallUnsigned();
    void decimalToHundredths_data();
    void decimalToHundredths();
    void stringToBool_data();
    void stringToBool();
    void wideUnsignedReadings();
    void numberTexts();
    void hexByte_data();
    void hexByte();
    void columns_data();
    void columns();
    void regExpPattern_data();
    void regExpPattern();
    void wildcardPatternMatches();
    void idToUuid_data();
    void idToUuid();
    void bitArrays();
    void doubleEquality_data();
    void doubleEquality();
    void byteReaders_data();
    void byteReaders();
    void bigEndianRegisters_data();
    void bigEndianRegisters();
    void typedConvert_data();
    void typedConvert();
    void variantText_data();
    void variantText();
    void mapPointerText();
    void listAndMapText();
    void jsonText_data();
    void jsonText();
    void braceListToMap_data();
    void braceListToMap();
};

// The expected numbers are int columns, so a failure prints them as numbers rather than as
// characters. The ok column concerns the reading of the text, not whether the number fits the
// narrow type.
void TestConversions::stringToSmallUnsigned_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected16");
    QTest::addColumn<int>("expected08");
    QTest::addColumn<bool>("ok");
    // 300 is 256 + 44, so the 8-bit reading keeps 44 and still reports success.
    QTest::newRow("fits") << "300" << 300 << 44 << true;
    // 70000 - 65536 leaves 4464 for 16 bits, and 4464 is 17 * 256 + 112, which leaves 112 for 8
    // bits.
    QTest::newRow("too large keeps low bits") << "70000" << 4464 << 112 << true;
    // In two's complement -1 has all bits set, so each width reads its largest value.
    QTest::newRow("negative") << "-1" << 65535 << 255 << true;
    QTest::newRow("no number") << "abc" << 0 << 0 << false;
    // This is 2 to the power of 32, whose low 16 and 8 bits are 0 as well. Only the flag tells
    // this failure from a number cut down to its low bits.
    QTest::newRow("beyond 32 bits") << "4294967296" << 0 << 0 << false;
}

void TestConversions::stringToSmallUnsigned()
{
    QFETCH(QString, text);
    QFETCH(int, expected16);
    QFETCH(int, expected08);
    QFETCH(bool, ok);

    // Preset to the opposite of what is expected, so a function that never writes the flag fails
    // the comparison. The other table tests with a flag do the same.
    bool ok16 = !ok;
    QCOMPARE(int(convStringToUInt16(text, &ok16)), expected16);
    QCOMPARE(ok16, ok);
    bool ok08 = !ok;
    QCOMPARE(int(convStringToUInt08(text, &ok08)), expected08);
    QCOMPARE(ok08, ok);
    // The flag may be left out; the value must not depend on it.
    QCOMPARE(int(convStringToUInt16(text)), expected16);
}

// Results count hundredths and are cut toward zero, not rounded. A failed reading gives 0, the
// same as the text "0" would, so a caller needs the flag to tell them apart.
void TestConversions::decimalToHundredths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<bool>("ok");
    QTest::newRow("two decimals") << "12.34" << 1234 << true;
    // 10.12 * 100.0 is 1011.9999999999999, 0.29 * 100.0 28.999999999999996.
    QTest::newRow("no binary shortfall") << "10.12" << 1012 << true;
    QTest::newRow("no binary shortfall below one") << "0.29" << 29 << true;
    // 10.129 is 1012.9 hundredths; rounding would give 1013.
    QTest::newRow("more decimals are cut") << "10.129" << 1012 << true;
    QTest::newRow("one decimal") << "7.5" << 750 << true;
    QTest::newRow("whole number") << "12" << 1200 << true;
    QTest::newRow("no whole part") << ".5" << 50 << true;
    // -123.9 hundredths are cut to -123. Rounding down to the next lower whole number would give
    // -124.
    QTest::newRow("negative, toward zero") << "-1.239" << -123 << true;
    QTest::newRow("blanks and sign") << " +3.00 " << 300 << true;
    // 1.012e1 is 10.12 written otherwise and must give the same 1012, again without the binary
    // shortfall.
    QTest::newRow("exponent") << "1.012e1" << 1012 << true;
    QTest::newRow("letters") << "n/a" << 0 << false;
    QTest::newRow("empty") << "" << 0 << false;
    QTest::newRow("a point alone") << "." << 0 << false;
    QTest::newRow("not finite") << "inf" << 0 << false;
    QTest::newRow("too large") << "99999999999" << 0 << false;
    // 2147483647 is the largest int. One hundredth more, in the next row, has to fail instead of
    // wrapping round to a negative number.
    QTest::newRow("largest") << "21474836.47" << 2147483647 << true;
    QTest::newRow("past the largest by a hundredth") << "21474836.48" << 0 << false;
    // The negative side reaches one hundredth further than the positive one. The value is written
    // as a subtraction because 2147483648 alone is no int literal, and the column takes only int.
    QTest::newRow("smallest") << "-21474836.48" << -2147483647 - 1 << true;
    QTest::newRow("point after the digits") << "12." << 1200 << true;
    QTest::newRow("a sign alone") << "-" << 0 << false;
    QTest::newRow("a sign and a point") << "+." << 0 << false;
    QTest::newRow("two signs") << "--1" << 0 << false;
    QTest::newRow("two points") << "1.2.3" << 0 << false;
    QTest::newRow("a blank inside") << "1 2" << 0 << false;
    QTest::newRow("a letter after") << "12.5x" << 0 << false;
    // A line end counts as a blank at the edge and is dropped, while the blank between digits two
    // rows above makes the text unreadable.
    QTest::newRow("a line end after, trimmed") << "12.5\n" << 1250 << true;
    // These are the Arabic-Indic digits one and two. Unicode classes them as digits, but the
    // reader takes only 0 to 9.
    QTest::newRow("digits of another script") << QString::fromUtf8("\u0661\u0662") << 0 << false;
    QTest::newRow("leading zeros") << "007.05" << 705 << true;
}

void TestConversions::decimalToHundredths()
{
    QFETCH(QString, text);
    QFETCH(int, hundredths);
    QFETCH(bool, ok);
    bool read = !ok;
    QCOMPARE(convDecimalToHundredths(text, &read), hundredths);
    QCOMPARE(read, ok);
}

// Upper and lower case do not matter, but the text has to be exactly one of the two words. A
// failed reading gives false, so the flag alone separates "False" from unreadable text.
void TestConversions::stringToBool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("ok");
    QTest::newRow("capitals") << "TRUE" << true << true;
    QTest::newRow("false") << "False" << false << true;
    // Blanks are not trimmed here, unlike in the reading of hundredths.
    QTest::newRow("leading space") << " true" << false << false;
    QTest::newRow("digit") << "1" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestConversions::stringToBool()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QFETCH(bool, ok);
    bool readOk = !ok;
    QCOMPARE(convStringToBool(text, &readOk), expected);
    QCOMPARE(readOk, ok);
    QCOMPARE(convStringToBool(text), expected);
}

void TestConversions::wideUnsignedReadings()
{
    // 2 to the power of 64, less 1. A detour through a signed 64-bit number or a double would not
    // bring all of its digits back.
    const QString largest = QStringLiteral("18446744073709551615");
    bool ok = false;
    QCOMPARE(convStringToUInt64(largest, &ok), std::numeric_limits<quint64>::max());
    QVERIFY(ok);
    QCOMPARE(convUInt64ToString(std::numeric_limits<quint64>::max()), largest);

    // The low 32 bits of this number are all ones, so cutting it down would give 4294967295. The
    // 32-bit reading gives 0 and fails instead. The flag is still true from the reading above, so
    // the call itself has to clear it.
    QCOMPARE(convStringToUInt32(largest, &ok), 0u);
    QVERIFY(!ok);
    QCOMPARE(convStringToUInt32(QStringLiteral("4294967295"), &ok), 4294967295u);
    QVERIFY(ok);
    QCOMPARE(convUInt32ToString(4294967295u), QStringLiteral("4294967295"));
}

void TestConversions::numberTexts()
{
    // Texts of doubles carry six significant digits: the seventh digit of 1234567 is lost and the
    // text cannot be read back to the same number. Trailing zeros and a bare point are left off,
    // as the next two checks show.
    QCOMPARE(convDblToString(1234567.0), QStringLiteral("1.23457e+06"));
    QCOMPARE(convDblToString(0.5), QStringLiteral("0.5"));
    QCOMPARE(convDblToString(3.0), QStringLiteral("3"));
    QCOMPARE(convIntToString(-42), QStringLiteral("-42"));
    // One byte gives two lower-case digits, with a leading zero where needed.
    QCOMPARE(convUint8ToHexQString(10), QStringLiteral("0a"));
    QCOMPARE(convBoolToString(true), QStringLiteral("true"));
    QCOMPARE(convBoolToString(false), QStringLiteral("false"));
    QCOMPARE(convBoolToUInt16(true), quint16(1));
    // Every number other than 0 counts as true, negative ones included.
    QVERIFY(convIntToBool(-1));
    QVERIFY(!convUInt16ToBool(0));

    bool ok = false;
    QCOMPARE(convStringToInt(QStringLiteral("0x10"), &ok), 0);
    QVERIFY(!ok);
    QCOMPARE(convStringToDbl(QStringLiteral("2.5"), &ok), 2.5);
    QVERIFY(ok);
}

// The reader takes at most the first two characters: "A5FF" gives A5, which is 10 * 16 + 5 = 165,
// and the rest is ignored.
void TestConversions::hexByte_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("expected");
    // Failures must leave the output untouched, so it starts at a marker value.
    QTest::newRow("first two characters") << "A5FF" << true << 165;
    QTest::newRow("lower case") << "ff" << true << 255;
    // One character alone is the low digit, so "f" is 15 and not 240.
    QTest::newRow("single digit") << "f" << true << 15;
    // One bad character among the first two spoils the reading, even though "1" is a hex digit.
    QTest::newRow("no hex digit") << "G1" << false << 0x42;
    QTest::newRow("empty") << "" << false << 0x42;
}

void TestConversions::hexByte()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, expected);
    // This must be the same number that the failing rows expect; otherwise an untouched output
    // would look like a changed one.
    uchar out = 0x42;
    QCOMPARE(convHexQStringToUint8(text, &out), ok);
    QCOMPARE(int(out), expected);

    // After a successful reading the byte must give back the characters that were read, in lower
    // case and padded to two: "A5FF" comes back as "a5" and "f" as "0f".
    if (ok)
        QCOMPARE(convUint8ToHexQString(out), text.left(2).toLower().rightJustified(2, QLatin1Char('0')));
}

// Column letters count in base 26 with digits from 1 to 26 and no zero. So AZ is 1 * 26 + 26 = 52,
// BA is 2 * 26 + 1 = 53, and AAA is 676 + 26 + 1 = 703. The rows sit on the places where a letter
// is added or carried.
void TestConversions::columns_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("letters");
    QTest::newRow("A") << 1 << "A";
    QTest::newRow("Z") << 26 << "Z";
    QTest::newRow("AA") << 27 << "AA";
    QTest::newRow("AZ") << 52 << "AZ";
    QTest::newRow("BA") << 53 << "BA";
    QTest::newRow("AAA") << 703 << "AAA";
    // 0 and the empty text stand for each other, since no letter has the value 0.
    QTest::newRow("none") << 0 << "";
}

void TestConversions::columns()
{
    QFETCH(int, number);
    QFETCH(QString, letters);
    QCOMPARE(convColumnNToA(number), letters);
    QCOMPARE(convColumnAToN(letters), number);
    QCOMPARE(convColumnAToN(letters.toLower()), number);
    // Below 1 there is no column, and the text is empty. QCOMPARE takes a null and an empty
    // QString as equal, so either would pass.
    QCOMPARE(convColumnNToA(-number), QString());
}

// Without an anchor the text is a wildcard: "*" becomes ".*", "?" becomes "." and "#" becomes one
// digit, with "^" and "$" put around it. An anchor at either end marks the text as a regular
// expression already, and only the open end is completed.
void TestConversions::regExpPattern_data()
{
    QTest::addColumn<QString>("wildcard");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("wildcards") << "AB*C?#" << "^AB.*C.\\d$";
    QTest::newRow("open start") << "ABC$" << "^.*ABC$";
    QTest::newRow("open end") << "^ABC" << "^ABC.*$";
    QTest::newRow("already a pattern") << "^A*B$" << "^A*B$";
    // With the anchor "?" keeps its meaning in a regular expression, an optional A, and is not
    // turned into "any one character".
    QTest::newRow("anchored keeps its wildcards") << "^A?" << "^A?.*$";
    // The point is not escaped, so this pattern also matches "axb".
    QTest::newRow("other characters as they stand") << "a.b" << "^a.b$";
    // Empty text stays empty and is not wrapped to "^$". As a regular expression it would match
    // any text rather than only the empty one.
    QTest::newRow("empty") << "" << "";
}

void TestConversions::regExpPattern()
{
    QFETCH(QString, wildcard);
    QFETCH(QString, pattern);
    QCOMPARE(convStringToRegExpPattern(wildcard), pattern);
}

// The table above compares texts; this test shows that such a text works as an expression. The
// wildcard becomes "^SN-.*-..\d$".
void TestConversions::wildcardPatternMatches()
{
    const QRegularExpression expression(convStringToRegExpPattern(QStringLiteral("SN-*-??#")));
    QVERIFY(expression.isValid());
    // ".*" takes "2024", the two points take "AB" and the digit is 7. In the next check "C" stands
    // in the place of the digit.
    QVERIFY(expression.match(QStringLiteral("SN-2024-AB7")).hasMatch());
    QVERIFY(!expression.match(QStringLiteral("SN-2024-ABC")).hasMatch());
    // The expression is anchored at its start, so the "SN-" one character further on does not
    // count.
    QVERIFY(!expression.match(QStringLiteral("XSN-1-AB7")).hasMatch());
}

// The hex digits of the id fill the UUID from the right, with zeros before them, in lower case and
// in groups of 8, 4, 4, 4 and 12. Braces and dashes already in the id do not count as digits, so a
// whole UUID comes back as itself.
void TestConversions::idToUuid_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("uuid");
    const QString null = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
    QTest::newRow("short number") << "123" << "{00000000-0000-0000-0000-000000000123}";
    QTest::newRow("single digit") << "5" << "{00000000-0000-0000-0000-000000000005}";
    QTest::newRow("hex in capitals") << "ABC" << "{00000000-0000-0000-0000-000000000abc}";
    // One character that is no hex digit makes the whole id unusable. The result is the null UUID,
    // so ids of this kind cannot be told apart afterwards.
    QTest::newRow("not hexadecimal") << "sensor" << null;
    QTest::newRow("uuid without braces")
        << "12345678-9ABC-DEF0-1234-56789ABCDEF0" << "{12345678-9abc-def0-1234-56789abcdef0}";
    QTest::newRow("braced uuid") << "{12345678-9abc-def0-1234-56789abcdef0}"
                                 << "{12345678-9abc-def0-1234-56789abcdef0}";
    // Only the first 32 digits are looked at, so the "ZZ" behind them does not spoil the id as it
    // would within them.
    QTest::newRow("beyond 32 characters ignored")
        << "0123456789abcdef0123456789abcdefZZ" << "{01234567-89ab-cdef-0123-456789abcdef}";
    QTest::newRow("empty") << "" << null;
}

void TestConversions::idToUuid()
{
    QFETCH(QString, id);
    QFETCH(QString, uuid);
    QCOMPARE(convIdToUuid(id), uuid);
}

void TestConversions::bitArrays()
{
    // Index 0 of the array is the lowest bit. 0x8005 is 32768 + 4 + 1, which sets the bits 15, 2
    // and 0.
    const QBitArray bits = convQUint16ToQBitArray(0x8005);
    QCOMPARE(bits.size(), 16);
    QVERIFY(bits.testBit(0));
    QVERIFY(!bits.testBit(1));
    QVERIFY(bits.testBit(2));
    QVERIFY(bits.testBit(15));
    QCOMPARE(bits.count(true), 3);
    QCOMPARE(convQBitArrayToQUint16(bits), quint16(0x8005));

    // A shorter array counts as zero in the bits it lacks: bit 1 alone gives 2.
    QBitArray shortBits(3);
    shortBits.setBit(1);
    QCOMPARE(convQBitArrayToQUint16(shortBits), quint16(2));

    // Bits from index 16 on are dropped: bit 3 gives 8, and bit 17 adds nothing.
    QBitArray longBits(20);
    longBits.setBit(3);
    longBits.setBit(17);
    QCOMPARE(convQBitArrayToQUint16(longBits), quint16(8));
}

// Both numbers are rounded to the given number of decimals before they are compared. To two places
// 1.234 and 1.2349 are both 1.23, though they differ by almost 0.001.
void TestConversions::doubleEquality_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<int>("precision");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same to two places") << 1.234 << 1.2349 << 2 << true;
    QTest::newRow("differ at two places") << 1.23 << 1.24 << 2 << false;
    QTest::newRow("binary noise") << 0.1 + 0.2 << 0.3 << 6 << true;
    QTest::newRow("positive half rounds up") << 2.5 << 3.0 << 0 << true;
    // A half goes upward on both sides of zero, so -2.5 becomes -2. With 2.5 going to 3, this is
    // the rounding of floor(x + 0.5), not that of std::round(), which would give -3.
    QTest::newRow("negative half towards zero") << -2.5 << -2.0 << 0 << true;
    QTest::newRow("negative half not away") << -2.5 << -3.0 << 0 << false;
    // Scaled and rounded, this number is far outside any integer type, so the comparison has to
    // stay in double.
    QTest::newRow("beyond the int range") << 1e300 << 1e300 << 2 << true;
    // NaN is unequal to itself, and the rounding must not change that.
    QTest::newRow("not a number") << std::nan("") << std::nan("") << 2 << false;
}

void TestConversions::doubleEquality()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(int, precision);
    QFETCH(bool, equal);
    QCOMPARE(isDoubleEqual(a, b, precision), equal);
    // Swapping the numbers must not change the answer.
    QCOMPARE(isDoubleEqual(b, a, precision), equal);
}

// The word takes the byte at the index as its high half and the next one as its low half: 01 02
// gives 1 * 256 + 2 = 258. Whatever lies outside the array reads as 0, with no sign of failure.
void TestConversions::byteReaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("byte");
    QTest::newRow("big endian") << QByteArray::fromHex("0102") << 0 << 258 << 1;
    // ff must read as 255. Taken as a signed char it would be -1 and would spoil the word 65534
    // too.
    QTest::newRow("high bytes are unsigned") << QByteArray::fromHex("00fffe") << 1 << 65534 << 255;
    // One byte is left at index 1: enough for the byte reading, 254, but not for a word, which
    // gives 0 rather than half a value.
    QTest::newRow("word past the end") << QByteArray::fromHex("01fe") << 1 << 0 << 254;
    QTest::newRow("index past the end") << QByteArray::fromHex("0102") << 2 << 0 << 0;
    QTest::newRow("negative index") << QByteArray::fromHex("0102") << -1 << 0 << 0;
    QTest::newRow("empty") << QByteArray() << 0 << 0 << 0;
}

void TestConversions::byteReaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, index);
    QFETCH(int, word);
    QFETCH(int, byte);
    QCOMPARE(int(convByteArrayToUInt16(bytes, index)), word);
    QCOMPARE(int(convByteArrayToUInt08(bytes, index)), byte);
}

// Each pair of bytes gives one number, high byte first. A byte left over is treated in two ways,
// depending on whether it stands alone.
void TestConversions::bigEndianRegisters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariantList>("registers");
    QTest::newRow("two registers") << QByteArray::fromHex("0102ffff") << QVariantList{258, 65535};
    QTest::newRow("lone byte") << QByteArray::fromHex("07") << QVariantList{7};
    // 00 01 gives 1. The single 02 behind it leaves an invalid entry, so the list still shows that
    // something followed; only an array of one byte is read as a number.
    QTest::newRow("odd last byte") << QByteArray::fromHex("000102") << QVariantList{1, QVariant()};
    QTest::newRow("empty") << QByteArray() << QVariantList();
}

void TestConversions::bigEndianRegisters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVariantList, registers);
    const QVariantList result = convUInt16BigEndianByteArrayToVariantList(bytes);
    QCOMPARE(result, registers);
    // QVariant compares numbers across types, so the comparison above would also accept unsigned
    // entries. The type is therefore checked separately, leaving out the invalid entry of an odd
    // last byte.
    for (const QVariant &value : result) {
        if (value.isValid())
            QCOMPARE(value.userType(), int(QMetaType::Int));
    }
}

void TestConversions::typedConvert_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("ok");
    QTest::newRow("text to int") << QVariant("12") << int(QMetaType::Int) << QVariant(12) << true;
    // Typed reading of channel data relies on a bad value reading as 0, not failing.
    QTest::newRow("no number reads 0") << QVariant("abc") << int(QMetaType::Int) << QVariant(0) << true;
    QTest::newRow("missing to bool") << QVariant() << int(QMetaType::Bool) << QVariant(false) << true;
    QTest::newRow("int to bool") << QVariant(2) << int(QMetaType::Bool) << QVariant(true) << true;
    QTest::newRow("text to double") << QVariant("3.5") << int(QMetaType::Double) << QVariant(3.5) << true;
    QTest::newRow("int to uint") << QVariant(5) << int(QMetaType::UInt) << QVariant(5u) << true;
    QTest::newRow("int to text") << QVariant(7) << int(QMetaType::QString) << QVariant("7") << true;
    // An unknown target type means "leave as it is": the value passes through with its own type
    // and counts as converted.
    QTest::newRow("no type keeps the value") << QVariant(QDate(2024, 1, 2)) << int(QMetaType::UnknownType)
                                             << QVariant(QDate(2024, 1, 2)) << true;
    // A target type that the function does not serve gives an invalid variant and a false flag.
    // This is the one failing row: bad contents alone do not fail.
    QTest::newRow("other type fails") << QVariant(1) << int(QMetaType::QDate) << QVariant() << false;
}

void TestConversions::typedConvert()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    QFETCH(bool, ok);
    bool converted = !ok;
    const QVariant result = convert(value, QMetaType::Type(type), converted);
    QCOMPARE(converted, ok);
    // The type is compared first because QVariant(5) and QVariant(5u) are equal as values, and a
    // result of the wrong number type would slip through.
    QCOMPARE(result.userType(), expected.userType());
    QCOMPARE(result, expected);
}

// Strings appear bare, while a simple value is shown with its type. "managed" goes with a value
// that is written out, "unmanaged" with a type of which only the name is given.
void TestConversions::variantText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("invalid") << QVariant() << "_";
    QTest::newRow("string undecorated") << QVariant("abc") << "abc";
    QTest::newRow("int") << QVariant(5) << "[managed: int(5)]";
    QTest::newRow("bool") << QVariant(true) << "[managed: bool(true)]";
    QTest::newRow("double") << QVariant(2.5) << "[managed: double(2.5)]";
    QTest::newRow("color") << QVariant(QColor(Qt::red)) << "[managed: QColor(#ff0000)]";
    // A string list is joined with commas and gets no LIST() around it, unlike a QVariantList.
    QTest::newRow("string list") << QVariant(QStringList{"a", "b"}) << "a, b";
    QTest::newRow("url") << QVariant(QUrl(QStringLiteral("http://x"))) << "[unmanaged: QUrl]";
    QTest::newRow("hash") << QVariant(QVariantHash{{"a", 1}}) << "[unmanaged: QVariantHash]";
    QTest::newRow("rect") << QVariant(QRect(10, 20, 300, 40)) << "RECT(10, 20 ; 300 x 40)";
    // Position comes first, then width and height. Coordinates have six significant digits, as in
    // convDblToString().
    QTest::newRow("rect six digits") << QVariant(QRectF(0.5, 1234567.0, 1, 2)) << "RECT(0.5, 1.23457e+06 ; 1 x 2)";
    QTest::newRow("size") << QVariant(QSizeF(1.5, 2)) << "SIZE(1.5 x 2)";
    QTest::newRow("line") << QVariant(QLine(1, 2, 3, 4)) << "LINE(1, 2 ; 3, 4)";
    QTest::newRow("point") << QVariant(QPointF(-1, 0.25)) << "POINT(-1, 0.25)";
    // JSON knows only one kind of number, so the int 1 comes back out as a double.
    QTest::newRow("json object") << QVariant(QJsonObject{{"a", 1}}) << "JSON(MAP({a = [managed: double(1)]}))";
    QTest::newRow("json array") << QVariant(QJsonArray{true}) << "JSON(LIST([managed: bool(true)]))";
    QTest::newRow("json value") << QVariant(QJsonValue(QStringLiteral("x"))) << "JSON(x)";
    QTest::newRow("json document") << QVariant(QJsonDocument(QJsonObject{{"b", "c"}})) << "JSON(MAP({b = c}))";
    QTest::newRow("user type") << QVariant::fromValue(ConversionProbe()) << "[userType: ConversionProbe]";
    // Entries of maps and lists go through the same conversion again, so the nesting shows in the
    // text, and "s" stays bare inside the list.
    QTest::newRow("map") << QVariant(QVariantMap{{"k", QVariantList{1, "s"}}})
                         << "MAP({k = LIST([managed: int(1)], s)})";
}

void TestConversions::variantText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(convToString(value), text);
}

// A variant may also hold a pointer to a map. It is shown like the map itself, and a null pointer
// like an empty map, so the pointer has to be tested before it is followed.
void TestConversions::mapPointerText()
{
    QVariantMap map{{"cmd", "start"}};
    QCOMPARE(convToString(QVariant::fromValue(&map)), QStringLiteral("MAP({cmd = start})"));
    QCOMPARE(convToString(QVariant::fromValue(static_cast<QVariantMap *>(nullptr))), QStringLiteral("MAP()"));
}

void TestConversions::listAndMapText()
{
    // QVariantMap keeps its keys sorted, so "cmd" comes before "id" although it is put in second.
    QCOMPARE(convVariantMapToString(QVariantMap{{"id", 3}, {"cmd", "start"}}),
             QStringLiteral("MAP({cmd = start}, {id = [managed: int(3)]})"));
    QCOMPARE(convVariantMapToString(QVariantMap()), QStringLiteral("MAP()"));
    QCOMPARE(convVariantListToString(QVariantList()), QStringLiteral("LIST()"));

    // A variant that holds a variant is shown by what it holds.
    const QVariantList wrapped{QVariant::fromValue(QVariant(5)), QVariant()};
    QCOMPARE(convVariantListToString(wrapped), QStringLiteral("LIST([managed: int(5)], _)"));
}

// A simple JSON value on its own is written bare, as in "JSON(3)". Inside an array or object it
// becomes a variant first and then carries its type, as in "[managed: double(1)]".
void TestConversions::jsonText_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "JSON(null)";
    // Undefined is shown with the sign of an invalid variant, while null has a word of its own.
    QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined) << "JSON(_)";
    QTest::newRow("false") << QJsonValue(false) << "JSON(false)";
    QTest::newRow("whole number") << QJsonValue(3) << "JSON(3)";
    QTest::newRow("fraction") << QJsonValue(2.5) << "JSON(2.5)";
    QTest::newRow("string") << QJsonValue(QStringLiteral("on")) << "JSON(on)";
    QTest::newRow("array") << QJsonValue(QJsonArray{1, "a"}) << "JSON(LIST([managed: double(1)], a))";
    QTest::newRow("object") << QJsonValue(QJsonObject{{"a", 1}}) << "JSON(MAP({a = [managed: double(1)]}))";
    // Numbers read from a file are doubles whether or not they are whole.
    QTest::newRow("parsed nested")
        << QJsonValue(QJsonDocument::fromJson(R"({"b": [2.5, null, "t"], "a": 1})").object())
        << "JSON(MAP({a = [managed: double(1)]}, {b = LIST([managed: double(2.5)], [unmanaged: std::nullptr_t], t)}))";
}

void TestConversions::jsonText()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, text);
    QCOMPARE(convJsonValueToString(value), text);
    // The general conversion has to arrive at the same text as the one made for JSON values.
    QCOMPARE(convToString(value), text);
}

// The text is a list in braces whose entries are {"key", value}, with the key in quotes and the
// value without. Text that does not follow this form ends the reading without an error, and the
// entries read until then are kept.
void TestConversions::braceListToMap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantMap>("map");
    QTest::newRow("one entry") << R"({{"mode", auto}})" << QVariantMap{{"mode", "auto"}};
    QTest::newRow("empty value") << R"({{"mode",}})" << QVariantMap{{"mode", ""}};
    // Blanks before the value are skipped, but those after it belong to it, up to the closing
    // brace.
    QTest::newRow("trailing spaces kept") << R"({{"mode" ,  auto  }})" << QVariantMap{{"mode", "auto  "}};
    QTest::newRow("two entries") << R"({{"a", 1}, {"b", two}})" << QVariantMap{{"a", "1"}, {"b", "two"}};
    QTest::newRow("entries side by side") << R"({{"a", 1}{"b", 2}})" << QVariantMap{{"a", "1"}, {"b", "2"}};
    QTest::newRow("later key wins") << R"({{"a", 1}, {"a", 2}})" << QVariantMap{{"a", "2"}};
    // Reading ends at "x", so "a" is kept and the well-formed entry "b" behind it is never
    // reached.
    QTest::newRow("stops at a bad entry") << R"({{"a", 1}, x, {"b", 2}})" << QVariantMap{{"a", "1"}};
    QTest::newRow("entry without comma") << R"({{"a" 1}})" << QVariantMap();
    // The first closing brace ends the value; the one that should close the list may be absent.
    QTest::newRow("value up to the end") << R"({{"a", b})" << QVariantMap{{"a", "b"}};
    QTest::newRow("no brace list") << "mode=auto" << QVariantMap();
    // A list needs two opening braces. One entry without the outer pair is not taken as a list of
    // one.
    QTest::newRow("single braces") << R"({"a", 1})" << QVariantMap();
    QTest::newRow("empty braces") << "{}" << QVariantMap();
    QTest::newRow("empty") << "" << QVariantMap();
}

void TestConversions::braceListToMap()
{
    QFETCH(QString, text);
    QFETCH(QVariantMap, map);
    const QVariantMap result = convStringToVariantMap(text);
    QCOMPARE(result, map);
    // Values stay text even where they look like numbers, such as "1"; turning them into numbers
    // is left to the caller.
    for (const QVariant &value : result)
        QCOMPARE(value.userType(), int(QMetaType::QString));
}

// Runs the tests under a QCoreApplication, so no display is needed; QColor works without one. The
// .moc include after it is required because the class with Q_OBJECT is defined in this source
// file.
QTEST_GUILESS_MAIN(TestConversions)
#include "tst_d_utilities_conversions.moc"
