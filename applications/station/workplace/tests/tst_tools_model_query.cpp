// How one number asks for a tools list: the type and the second-list bit.
#include <station/workplace/tools_model_query.h>

#include <QTest>

using StationApplication::ToolsModelQuery;

// Feeds one table row at a time to ToolsModelQuery::decode and compares all three results, even
// for refused numbers. Bit 0x80 marks the second list: 0x83 must come back as type 3 with the bit
// set.
class TestToolsModelQuery : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
};

void TestToolsModelQuery::decode_data()
{
    QTest::addColumn<int>("toolType");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("secondList");

    QTest::newRow("type 3") << 3 << true << 3 << false;
    QTest::newRow("second list of type 3") << 0x83 << true << 3 << true;
    // In binary, -1 has bit 0x80 set too, so it must be recognised before the bit is split off, or
    // it would come out as a second list.
    QTest::newRow("every tool") << -1 << true << -1 << false;
    QTest::newRow("type 0") << 0 << true << 0 << false;
    QTest::newRow("second list of type 0") << 0x80 << true << 0 << true;
    QTest::newRow("type 8") << 8 << true << 8 << false;
    QTest::newRow("second list of type 8") << 0x88 << true << 8 << true;
    QTest::newRow("type 9") << 9 << false << 9 << false;
    // A refused number is still split: 9 and the bit.
    QTest::newRow("second list of type 9") << 0x89 << false << 9 << true;
    QTest::newRow("type -2") << -2 << false << -2 << false;
    QTest::newRow("type 127") << 0x7F << false << 0x7F << false;
    // A number above the flag is not cut down; 0x100 stays 0x100.
    QTest::newRow("beyond the flag") << 0x100 << false << 0x100 << false;
}

void TestToolsModelQuery::decode()
{
    QFETCH(int, toolType);
    QFETCH(bool, valid);
    QFETCH(int, type);
    QFETCH(bool, secondList);

    const ToolsModelQuery query = ToolsModelQuery::decode(toolType);
    QCOMPARE(query.valid, valid);
    QCOMPARE(query.type, type);
    QCOMPARE(query.secondList, secondList);
}

QTEST_APPLESS_MAIN(TestToolsModelQuery)
#include "tst_tools_model_query.moc"
