/*
 * Checks the two text helpers behind the Bluetooth search without running a program:
 * DBluetoothAddress, which turns a serialId value into an address and judges it, and
 * DBluetoothScanParser, which turns bluetoothctl output into a list of tools. Table rows feed the
 * first two tests, with a new parser for each line so that no row sees another's tools. The last
 * two tests keep one parser across several calls, because duplicates, sorting and the cutting into
 * lines show up only in what it has gathered.
 */
#include "bluetooth/d_bluetooth_address.h"
#include "bluetooth/d_bluetooth_scan_parser.h"

#include <QtTest>

using HytorcDevice::DBluetoothAddress;
using HytorcDevice::DBluetoothScanParser;

class TestBluetoothTexts : public QObject
{
    Q_OBJECT

private slots:
    void addressIsCleanedAndChecked_data();
    void addressIsCleanedAndChecked();
    void oneLineGivesItsTool_data();
    void oneLineGivesItsTool();
    void firstSightingWinsAndListIsSorted();
    void wholeOutputIsCutIntoLines();
};

// Qt Test pairs this table with the test of the same name without "_data" and runs that test once
// per row. The text column is what remains after cleaning, and it is kept even when the address is
// invalid.
void TestBluetoothTexts::addressIsCleanedAndChecked_data()
{
    QTest::addColumn<QVariant>("serialId");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("bare") << QVariant("AA:BB:CC:DD:EE:FF") << "AA:BB:CC:DD:EE:FF" << true;
    QTest::newRow("lower case") << QVariant("0a:1b:2c:3d:4e:5f") << "0a:1b:2c:3d:4e:5f" << true;
    QTest::newRow("quoted and padded") << QVariant("  \"AA:BB:CC:DD:EE:FF\" ") << "AA:BB:CC:DD:EE:FF" << true;
    QTest::newRow("single quotes") << QVariant("'AA:BB:CC:DD:EE:FF'") << "AA:BB:CC:DD:EE:FF" << true;
    // Blanks are trimmed outside the quotes but not inside them: the leading blank stays in the
    // text and makes the address invalid.
    QTest::newRow("blank inside the quotes") << QVariant("\" AA:BB:CC:DD:EE:FF\"") << " AA:BB:CC:DD:EE:FF" << false;
    QTest::newRow("absent") << QVariant() << QString() << false;
    QTest::newRow("blanks only") << QVariant("   ") << QString() << false;
    QTest::newRow("too short") << QVariant("AA:BB") << "AA:BB" << false;
    // The whole text must match, not just its start: the first 17 characters here are a good
    // address, and the ";x" behind them still refuses it.
    QTest::newRow("trailing command") << QVariant("AA:BB:CC:DD:EE:FF;x") << "AA:BB:CC:DD:EE:FF;x" << false;
    QTest::newRow("an option") << QVariant("-h") << "-h" << false;
    QTest::newRow("a second line") << QVariant("AA:BB:CC:DD:EE:FF\nrm") << "AA:BB:CC:DD:EE:FF\nrm" << false;
    QTest::newRow("not hexadecimal") << QVariant("GG:BB:CC:DD:EE:FF") << "GG:BB:CC:DD:EE:FF" << false;
    QTest::newRow("no separators") << QVariant("AABBCCDDEEFF") << "AABBCCDDEEFF" << false;
}

void TestBluetoothTexts::addressIsCleanedAndChecked()
{
    QFETCH(QVariant, serialId);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const DBluetoothAddress address = DBluetoothAddress::fromSerialId(serialId);
    QCOMPARE(address.text(), text);
    QCOMPARE(address.isValid(), valid);
}

void TestBluetoothTexts::oneLineGivesItsTool_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("sn");
    QTest::addColumn<QString>("mac");
    QTest::newRow("a known device") << QByteArray("Device 00:1A:7D:DA:71:13 HYTORC 1234") << "00:1A:7D:DA:71:13"
                                    << "HYTORC 1234";
    QTest::newRow("a scan line") << QByteArray("[NEW] Device 00:1A:7D:DA:71:14 HYTORC LITHIUM  ")
                                 << "00:1A:7D:DA:71:14" << "HYTORC LITHIUM";
    // The address is put into upper case. With nothing after the word "hytorc" the name falls back
    // to "HYTORC Tool".
    QTest::newRow("all in lower case: the default name")
        << QByteArray("[new] device 0a:1b:2c:3d:4e:5f hytorc") << "0A:1B:2C:3D:4E:5F" << "HYTORC Tool";
    QTest::newRow("the word before the address, nothing after")
        << QByteArray("HYTORC at 00:1A:7D:DA:71:13") << "00:1A:7D:DA:71:13" << "HYTORC Tool";
    QTest::newRow("the name ends at a second address")
        << QByteArray("Device 00:1A:7D:DA:71:13 HYTORC A 00:1A:7D:DA:71:13 more") << "00:1A:7D:DA:71:13"
        << "HYTORC A";
    // The length is given because a QByteArray made from a plain literal would itself stop at the
    // zero byte. The 38 bytes are 33 up to the "7", the zero and the four of "junk".
    QTest::newRow("text after a zero byte is not read")
        << QByteArray("Device 00:1A:7D:DA:71:13 HYTORC 7\0junk", 38) << "00:1A:7D:DA:71:13" << "HYTORC 7";
    QTest::newRow("no HYTORC") << QByteArray("[CHG] Device 00:1A:7D:DA:71:13 RSSI: -61") << QString() << QString();
    QTest::newRow("no address") << QByteArray("HYTORC 1234") << QString() << QString();
    QTest::newRow("an address cut short") << QByteArray("Device 00:1A:7D:DA HYTORC") << QString() << QString();
    QTest::newRow("blank") << QByteArray("   ") << QString() << QString();
}

void TestBluetoothTexts::oneLineGivesItsTool()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, sn);
    QFETCH(QString, mac);
    DBluetoothScanParser parser;
    // addLine returns true when the line added a tool, so an empty sn in the row stands for a line
    // that must add none.
    QCOMPARE(parser.addLine(line), !sn.isEmpty());
    // In a result "sn" holds the address and "mac" holds the tool's name.
    const QVariantList expected = sn.isEmpty() ? QVariantList()
                                               : QVariantList { QVariantMap { { "sn", sn }, { "mac", mac } } };
    QCOMPARE(parser.results(), expected);
}

void TestBluetoothTexts::firstSightingWinsAndListIsSorted()
{
    // The tool ending in 20 is added before the one ending in 13, so the expected list differs
    // from the order of arrival.
    DBluetoothScanParser parser;
    QVERIFY(parser.addLine("Device 00:1A:7D:DA:71:20 HYTORC B"));
    QVERIFY(parser.addLine("Device 00:1A:7D:DA:71:13 HYTORC A"));
    // Seen again, in lower case or under another name: listed once, as first seen.
    QVERIFY(!parser.addLine("[CHG] Device 00:1a:7d:da:71:20 HYTORC renamed"));
    QVERIFY(!parser.addLine("[NEW] Device 00:1A:7D:DA:71:13 HYTORC A2"));
    const QVariantList expected {
        QVariantMap { { "sn", "00:1A:7D:DA:71:13" }, { "mac", "HYTORC A" } },
        QVariantMap { { "sn", "00:1A:7D:DA:71:20" }, { "mac", "HYTORC B" } },
    };
    QCOMPARE(parser.results(), expected);
    parser.clear();
    QCOMPARE(parser.count(), 0);
}

void TestBluetoothTexts::wholeOutputIsCutIntoLines()
{
    DBluetoothScanParser parser;
    QVERIFY(!parser.addOutput("Device 00:1A:7D:DA:71:30 Phone\n\n  \n"));
    // The carriage returns must not end up in a name, and the last line counts although no line
    // break follows it.
    QVERIFY(parser.addOutput("Device 00:1A:7D:DA:71:30 Phone\r\nDevice 00:1A:7D:DA:71:31 HYTORC 9\r\n"
                             "Device 00:1A:7D:DA:71:32 hytorc x"));
    const QVariantList expected {
        QVariantMap { { "sn", "00:1A:7D:DA:71:31" }, { "mac", "HYTORC 9" } },
        QVariantMap { { "sn", "00:1A:7D:DA:71:32" }, { "mac", "hytorc x" } },
    };
    QCOMPARE(parser.results(), expected);
}

QTEST_GUILESS_MAIN(TestBluetoothTexts)
#include "tst_bluetooth_texts.moc"
