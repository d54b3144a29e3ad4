/*
 * Checks how the identity of a Quendo controller is read from a list of item maps, and how the
 * text that configures register ranges is parsed and judged. The identity tests feed hand-made
 * items to DQuendoDeviceInformation and compare its fields and the configuration name derived from
 * them. The range tests pass text through DQuendoRangeEntry::parse and then ask the resulting
 * entries for their intervals or their fitness as a backup range. No device, driver or bus takes
 * part, and each test builds its own objects, so the tests do not depend on their order.
 */
#include "d_quendo_backup_configuration.h"

#include <QtTest>

using namespace QuendoDevice;

namespace {

// Uses the id as the name too, so a test can't tell which of the two keys read() looks up.
QVariantMap item(const QString &id, const QVariant &value)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), id }, { QStringLiteral("value"), value } };
}

} // namespace

/*
 * The controller identity and the register range configuration that the
 * backup and the restore of the Quendo device share.
 */
class TestQuendoBackupConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void identityIsReadFromTheItems();
    void anItemThatIsNoMapIsReported();
    void theGenerationChoosesTheConfiguration_data();
    void theGenerationChoosesTheConfiguration();
    void entriesAreFoundLeftToRight();
    void backupRanges_data();
    void backupRanges();
};

void TestQuendoBackupConfiguration::identityIsReadFromTheItems()
{
    DQuendoDeviceInformation device;
    // The model is listed twice on purpose: the later item wins, so CTRL-B is expected below. The
    // software version comes as a number here and as text further down; both forms are accepted.
    QVERIFY(device.read({ item("controllerModel", "CTRL-A"), item("screwdriverModel", "SD"),
        item("version", "4.01.2"), item("screwdriverSN", "0504030201"), item("softwareVersion", 2),
        item("controllerModel", "CTRL-B") }));
    QCOMPARE(device.controllerModel, QStringLiteral("CTRL-B"));
    QCOMPARE(device.firmwareVersion, QStringLiteral("4.01.2"));
    QCOMPARE(device.screwdriverSerial, QStringLiteral("0504030201"));
    QCOMPARE(device.softwareVersion, quint16(2));
    QCOMPARE(device.firmwareMajor(), 4);

    // The generation is kept in 16 bits, so a larger number wraps instead of failing: 65538 -
    // 65536 = 2, and read() still returns true.
    DQuendoDeviceInformation wide;
    QVERIFY(wide.read({ item("softwareVersion", "65538") }));
    QCOMPARE(wide.softwareVersion, quint16(2));
}

void TestQuendoBackupConfiguration::anItemThatIsNoMapIsReported()
{
    DQuendoDeviceInformation device;
    // The bare string in the middle makes read() return false, but it doesn't end the loop: the
    // items before and after it are both taken over.
    QVERIFY(!device.read({ item("controllerModel", "CTRL-A"), QStringLiteral("version"), item("softwareVersion", 1) }));
    QCOMPARE(device.controllerModel, QStringLiteral("CTRL-A"));
    QCOMPARE(device.softwareVersion, quint16(1));
}

void TestQuendoBackupConfiguration::theGenerationChoosesTheConfiguration_data()
{
    // A QVariant rather than an int, so that an invalid value can stand for a controller that
    // reports no generation.
    QTest::addColumn<QVariant>("generation");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("name");
    QTest::newRow("generation 0") << QVariant(0) << "4.01.2" << QString();
    QTest::newRow("no generation") << QVariant() << "4.01.2" << QString();
    // The firmware decides within generation 1: major number 1 leads to QNgen1V1, while 3 or a
    // text without a number leads to the controller model as the name.
    QTest::newRow("generation 1, firmware 1.x") << QVariant(1) << "1.12.3" << "QNgen1V1";
    QTest::newRow("generation 1, firmware 3.x") << QVariant(1) << "3.05.1" << "CTRL-A";
    QTest::newRow("generation 1, no firmware number") << QVariant(1) << "x.1" << "CTRL-A";
    QTest::newRow("generation 2") << QVariant(2) << "4.01.2" << "QNgen2";
    // The number is put into the name as it stands, so 12 gives QNgen12, even with a firmware
    // whose major number is 1.
    QTest::newRow("generation 12") << QVariant(12) << "1.00.0" << "QNgen12";
}

void TestQuendoBackupConfiguration::theGenerationChoosesTheConfiguration()
{
    QFETCH(QVariant, generation);
    QFETCH(QString, firmware);
    QVariantList items { item("controllerModel", "CTRL-A"), item("version", firmware) };
    // The invalid generation leaves the item out altogether, which is a different input from an
    // item whose value is 0.
    if (generation.isValid())
        items.append(item("softwareVersion", generation));
    DQuendoDeviceInformation device;
    QVERIFY(device.read(items));
    QTEST(device.configurationName(), "name");
}

void TestQuendoBackupConfiguration::entriesAreFoundLeftToRight()
{
    // Text outside an entry (x, junk) is skipped, and an entry with an empty name is dropped,
    // which leaves three. A missing semicolon after preset1 doesn't spoil the entries around it.
    const QVector<DQuendoRangeEntry> entries = DQuendoRangeEntry::parse(
        QStringLiteral("x \"backup_range\": [1-500], [600-700]; junk \"preset1\": [21-40] \"\": [1-2]; "
                       "\"extra\": [99999999999-1];"));
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).name, QStringLiteral("backup_range"));
    QCOMPARE(entries.at(0).intervals.size(), 2);
    QCOMPARE(entries.at(0).intervals.at(1).first, 600);
    QCOMPARE(entries.at(0).intervals.at(1).last, 700);
    QCOMPARE(entries.at(1).name, QStringLiteral("preset1"));
    QCOMPARE(entries.at(1).intervals.size(), 1);
    QCOMPARE(entries.at(1).intervals.first().first, 21);
    QCOMPARE(entries.at(1).intervals.first().last, 40);
    QVERIFY(entries.at(1).intervals.first().numeric);
    QCOMPARE(entries.at(2).name, QStringLiteral("extra"));
    // 99999999999 doesn't fit a 32-bit integer. The interval stays in the list but is marked as
    // not numeric, so a caller must check that flag before using its bounds.
    QVERIFY(!entries.at(2).intervals.first().numeric);
}

void TestQuendoBackupConfiguration::backupRanges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("usable");
    // Usable means the name backup_range and a first interval that starts at 1 or above, ends at
    // 65535 or below and spans more than one register; 7-7 is therefore refused.
    QTest::newRow("1-130") << "\"backup_range\": [1-130];" << true;
    QTest::newRow("up to the last register") << "\"backup_range\": [1-65535];" << true;
    QTest::newRow("with a second interval") << "\"backup_range\": [1-500], [600-700];" << true;
    QTest::newRow("from 0") << "\"backup_range\": [0-100];" << false;
    QTest::newRow("one register") << "\"backup_range\": [7-7];" << false;
    QTest::newRow("beyond the registers") << "\"backup_range\": [1-65536];" << false;
    QTest::newRow("too large a number") << "\"backup_range\": [1-99999999999];" << false;
    QTest::newRow("another name") << "\"preset1\": [1-130];" << false;
}

void TestQuendoBackupConfiguration::backupRanges()
{
    QFETCH(QString, text);
    const QVector<DQuendoRangeEntry> entries = DQuendoRangeEntry::parse(text);
    // Rows that aren't usable still parse to one entry, so the refusal comes from isBackupRange()
    // and not from the parser.
    QCOMPARE(entries.size(), 1);
    QTEST(entries.first().isBackupRange(), "usable");
}

QTEST_GUILESS_MAIN(TestQuendoBackupConfiguration)
#include "tst_quendo_backup_configuration.moc"
