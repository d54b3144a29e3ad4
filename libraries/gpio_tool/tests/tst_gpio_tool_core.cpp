/*
 * Checks the channel, edge and output helpers on plain values, without a device or a command. Most
 * tests are tables: a method ending in _data fills the rows, and the method of the same name runs
 * once for each row and fetches the columns by name. The remaining tests hold their few cases
 * inline. The functions that need a DAbstractCommand are not exercised here.
 */
#include <gpio_tool/gpio_tool_channels.h>
#include <gpio_tool/gpio_tool_edges.h>
#include <gpio_tool/gpio_tool_outputs.h>

#include <QtTest>

using namespace GpioTool;

// Lets the tables carry a ReadingForm in a column. The macro must stand outside any namespace,
// hence the qualified name.
Q_DECLARE_METATYPE(GpioTool::ReadingForm)

/*
 * The rules the GPIO-style tools share: how a listening judges its
 * readings, which replies it refuses, how output widths come out, and how
 * a "channels" section is read in either of its forms.
 */
class TestGpioToolCore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a test with its table by name, so a test and its _data slot must be renamed
    // together.
    void edgeTextsMatchExactly_data();
    void edgeTextsMatchExactly();
    void conditionsJudgeEachReading_data();
    void conditionsJudgeEachReading();
    void repliesGiveOneReading_data();
    void repliesGiveOneReading();
    void repliesGiveOneLevel_data();
    void repliesGiveOneLevel();
    void widthsFollowTheDutyFraction_data();
    void widthsFollowTheDutyFraction();
    void dutyCycleOutsidePercentIsRefused();
    void wordsKeepTheirLowBits_data();
    void wordsKeepTheirLowBits();
    void aWriteFailsOnlyWhenTheReplySaysSo();
    void channelsAreReadInBothForms();
};

void TestGpioToolCore::edgeTextsMatchExactly_data()
{
    QTest::addColumn<QString>("edge");
    QTest::addColumn<int>("mode");
    QTest::newRow("HL") << "HL" << int(EdgeMode::HighLevel);
    QTest::newRow("LL") << "LL" << int(EdgeMode::LowLevel);
    QTest::newRow("RE") << "RE" << int(EdgeMode::RisingEdge);
    QTest::newRow("FE") << "FE" << int(EdgeMode::FallingEdge);
    // Matching is case sensitive, so "re" is no condition rather than a rising edge.
    QTest::newRow("lower case") << "re" << int(EdgeMode::None);
    QTest::newRow("empty") << "" << int(EdgeMode::None);
    QTest::newRow("other") << "XX" << int(EdgeMode::None);
}

void TestGpioToolCore::edgeTextsMatchExactly()
{
    QFETCH(QString, edge);
    QFETCH(int, mode);
    // The table carries the mode as a number, so EdgeMode needs no metatype declaration.
    QCOMPARE(int(edgeModeOf(edge)), mode);
}

void TestGpioToolCore::conditionsJudgeEachReading_data()
{
    QTest::addColumn<QString>("edge");
    QTest::addColumn<QList<int>>("readings");
    // Each event belongs to the reading at the same position, so both lists of a row need the same
    // length.
    QTest::addColumn<QList<bool>>("events");
    // The first 0 has nothing before it, 1 rises from 0, the second 1 is equal, 0 falls, and the
    // last 1 rises again.
    QTest::newRow("rising") << "RE" << QList<int> { 0, 1, 1, 0, 1 } << QList<bool> { false, true, false, false, true };
    // A run that starts high must not report an edge, as nothing is known of the level before it.
    QTest::newRow("rising, first high") << "RE" << QList<int> { 1 } << QList<bool> { false };
    QTest::newRow("falling") << "FE" << QList<int> { 1, 0, 0 } << QList<bool> { false, true, false };
    // The closing 2 shows that a high level means exactly 1.
    QTest::newRow("high level") << "HL" << QList<int> { 1, 0, 1, 2 } << QList<bool> { true, false, true, false };
    // A level condition needs no previous reading, so it can hold on the very first one.
    QTest::newRow("low level, first") << "LL" << QList<int> { 0, 1 } << QList<bool> { true, false };
}

void TestGpioToolCore::conditionsJudgeEachReading()
{
    QFETCH(QString, edge);
    QFETCH(QList<int>, readings);
    QFETCH(QList<bool>, events);
    // A new watch for each row, so no previous reading carries over from the row before.
    EdgeWatch watch(edgeModeOf(edge));
    QList<bool> seen;
    for (int reading : readings)
        seen.append(watch.take(reading));
    QCOMPARE(seen, events);
}

void TestGpioToolCore::repliesGiveOneReading_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<ReadingForm>("form");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("fault");
    const QString missing = QStringLiteral("ERROR: reply does not contain values");
    const QString size = QStringLiteral("ERROR: reply does not have the correct size");
    const QString format = QStringLiteral("ERROR: reply does not have the correct format");
    // The driver sends a bool, which reads as the integer 1.
    QTest::newRow("driver's truth value") << QVariantMap { { "values", QVariantList { true } } }
                                          << ReadingForm::ListInteger << true << 1 << QString();
    // 70000 - 65536 = 4464.
    QTest::newRow("word kept to 16 bits") << QVariantMap { { "values", QVariantList { 70000 } } }
                                          << ReadingForm::ListWord << true << 4464 << QString();
    // The highest word must stay 65535 and not turn into -1.
    QTest::newRow("word 65535") << QVariantMap { { "values", QVariantList { 65535 } } } << ReadingForm::ListWord
                                << true << 65535 << QString();
    // The inner list is judged as if it had been sent directly.
    QTest::newRow("driver's wrapped list") << QVariantMap { { "values", QVariantMap { { "values", QVariantList { true } } } } }
                                           << ReadingForm::ListWord << true << 1 << QString();
    QTest::newRow("plain number taken") << QVariantMap { { "values", 1 } } << ReadingForm::ListIntegerOrNumber
                                        << true << 1 << QString();
    // 65537 - 65536 = 1.
    QTest::newRow("plain number to 16 bits") << QVariantMap { { "values", 65537 } }
                                             << ReadingForm::ListIntegerOrNumber << true << 1 << QString();
    // The same reply as in "plain number taken": only the form decides whether it is accepted.
    QTest::newRow("plain number refused") << QVariantMap { { "values", 1 } } << ReadingForm::ListInteger << false
                                          << 0 << format;
    QTest::newRow("plain number, no condition") << QVariantMap { { "values", 1 } } << ReadingForm::ListWord << false
                                                << 0 << format;
    // Even the form that takes plain numbers refuses text that does not convert to one.
    QTest::newRow("text") << QVariantMap { { "values", "high" } } << ReadingForm::ListIntegerOrNumber << false << 0
                          << format;
    // The key here is "value", which does not stand in for "values".
    QTest::newRow("no values") << QVariantMap { { "value", 1 } } << ReadingForm::ListWord << false << 0 << missing;
    // An empty list is a fault of size, not of format, since the content is still a list.
    QTest::newRow("empty list") << QVariantMap { { "values", QVariantList {} } } << ReadingForm::ListInteger << false
                                << 0 << size;
    QTest::newRow("two values") << QVariantMap { { "values", QVariantList { 0, 1 } } } << ReadingForm::ListWord
                                << false << 0 << size;
}

void TestGpioToolCore::repliesGiveOneReading()
{
    QFETCH(QVariantMap, reply);
    QFETCH(ReadingForm, form);
    QFETCH(bool, ok);
    QFETCH(int, value);
    QFETCH(QString, fault);
    const Reading reading = readingOf(reply, form);
    QCOMPARE(reading.ok, ok);
    // The value is compared only for an accepted reply; the fault below is compared for both, so
    // an accepted one must leave it empty.
    if (ok)
        QCOMPARE(reading.value, value);
    QCOMPARE(reading.fault, fault);
}

void TestGpioToolCore::repliesGiveOneLevel_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("listSize");
    // Puts a value under "values", so that the rows show only the form under test.
    const auto values = [](const QVariant &value) { return QVariantMap { { "values", value } }; };
    QTest::newRow("[1]") << values(QVariantList { 1 }) << int(LevelFault::None) << true << 0;
    QTest::newRow("[true]") << values(QVariantList { true }) << int(LevelFault::None) << true << 0;
    QTest::newRow("[0]") << values(QVariantList { 0 }) << int(LevelFault::None) << false << 0;
    QTest::newRow("1") << values(1) << int(LevelFault::None) << true << 0;
    QTest::newRow("0") << values(0) << int(LevelFault::None) << false << 0;
    // Text that converts to a number counts as a level, and "0" must read as inactive, not as a
    // non-empty text.
    QTest::newRow("text 0") << values("0") << int(LevelFault::None) << false << 0;
    QTest::newRow("driver's wrapped list") << values(QVariantMap { { "values", QVariantList { true } } })
                                           << int(LevelFault::None) << true << 0;
    // The refused length 0 equals the default of listSize, so only the fault column tells this row
    // from an accepted one.
    QTest::newRow("[]") << values(QVariantList()) << int(LevelFault::ListSize) << false << 0;
    QTest::newRow("[1, 0]") << values(QVariantList { 1, 0 }) << int(LevelFault::ListSize) << false << 2;
    // A map with one key other than "values" is not unwrapped and so has the wrong shape.
    QTest::newRow("map") << values(QVariantMap { { "a", 1 } }) << int(LevelFault::Shape) << false << 0;
    QTest::newRow("text") << values("abc") << int(LevelFault::Shape) << false << 0;
    QTest::newRow("no values") << QVariantMap { { "value", 1 } } << int(LevelFault::NoValues) << false << 0;
}

void TestGpioToolCore::repliesGiveOneLevel()
{
    QFETCH(QVariantMap, reply);
    QFETCH(int, fault);
    QFETCH(bool, active);
    QFETCH(int, listSize);
    const Level level = levelOf(reply);
    QCOMPARE(int(level.fault), fault);
    // Also ties the two results together: ok must be true exactly when there is no fault.
    QCOMPARE(level.ok, fault == int(LevelFault::None));
    QCOMPARE(level.active, active);
    QCOMPARE(level.listSize, listSize);
}

void TestGpioToolCore::widthsFollowTheDutyFraction_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("on");
    QTest::addColumn<int>("off");
    QTest::addColumn<int>("level");
    QTest::newRow("30 %") << 1000 << 30 << 1 << 300 << 700 << 1;
    // Each width is truncated by itself, so 165 and 334 add up to 499 and not to the 500 ms asked
    // for.
    QTest::newRow("33 % truncates") << 500 << 33 << 1 << 165 << 334 << 1;
    // The off time still spans the whole duration here, while the level drops to 0 although the
    // value is 1.
    QTest::newRow("0 % writes 0") << 500 << 0 << 1 << 0 << 500 << 0;
    // Unlike 0 %, a value of 0 clears both widths, whatever the duration and the percentage.
    QTest::newRow("value 0") << 1000 << 25 << 0 << 0 << 0 << 0;
    QTest::newRow("full") << 1000 << 100 << 1 << 1000 << 0 << 1;
    // 70000 ms does not fit in 16 bits and comes out as 70000 - 65536 = 4464.
    QTest::newRow("long pulse keeps 16 bits") << 70000 << 100 << 1 << 4464 << 0 << 1;
}

void TestGpioToolCore::widthsFollowTheDutyFraction()
{
    QFETCH(int, duration);
    QFETCH(int, percent);
    QFETCH(int, value);
    QFETCH(int, on);
    QFETCH(int, off);
    QFETCH(int, level);
    const float fraction = float(percent) / 100.0f;
    const PulseWidths widths = pulseWidths(duration, fraction, quint16(value));
    // Compared after widthWord, so a row covers the single-precision product, the truncation and
    // the 16-bit cut together.
    QCOMPARE(widthWord(widths.on), on);
    QCOMPARE(widthWord(widths.off), off);
    QCOMPARE(int(writtenLevel(quint16(value), fraction)), level);
}

void TestGpioToolCore::dutyCycleOutsidePercentIsRefused()
{
    // Both ends belong to the range.
    QVERIFY(isDutyCycleInRange(0));
    QVERIFY(isDutyCycleInRange(100));
    QVERIFY(!isDutyCycleInRange(-1));
    // At 150 % over 1000 ms the off time would be -500, which as a 16-bit word is 65036.
    QVERIFY(!isDutyCycleInRange(150));
}

void TestGpioToolCore::wordsKeepTheirLowBits_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("word");
    QTest::newRow("70000") << QVariant(70000) << 4464;
    QTest::newRow("65535") << QVariant(65535) << 65535;
    QTest::newRow("text number") << QVariant("12") << 12;
    // A failed conversion gives 0 without any error, so the word alone cannot tell "abc" from "0".
    QTest::newRow("text") << QVariant("abc") << 0;
    QTest::newRow("true") << QVariant(true) << 1;
}

void TestGpioToolCore::wordsKeepTheirLowBits()
{
    QFETCH(QVariant, value);
    QFETCH(int, word);
    QCOMPARE(int(wordOf(value)), word);
}

void TestGpioToolCore::aWriteFailsOnlyWhenTheReplySaysSo()
{
    QVERIFY(writeConfirmed({ { "doneOk", true } }));
    // An empty reply has no "doneOk" and must still count as done.
    QVERIFY(writeConfirmed({}));
    QVERIFY(!writeConfirmed({ { "doneOk", false } }));
}

void TestGpioToolCore::channelsAreReadInBothForms()
{
    // One entry with a direct field, one element that is no map, and one entry that keeps its
    // direction as a sub-parameter.
    const QVariantList list { QVariantMap { { "id", "DO0" }, { "direction", "out" } }, QString("x"),
        QVariantMap { { "id", "DI0" },
            { "value", QVariantList { QVariantMap { { "id", "direction" }, { "value", "in" } } } } } };
    QList<QVariantMap> entries = channelEntries(list);
    // The text between the two maps is dropped, so index 1 is the entry of DI0.
    QCOMPARE(entries.size(), 2);
    QCOMPARE(channelField(entries.at(0), "direction").toString(), QStringLiteral("out"));
    QCOMPARE(channelField(entries.at(1), "direction").toString(), QStringLiteral("in"));
    // The entry has "type" neither directly nor as a sub-parameter, and an invalid variant tells
    // this apart from an empty value.
    QVERIFY(!channelField(entries.at(1), "type").isValid());

    // P1.EN has no "id" of its own, P2.EN has one, and "junk" is no map and must be skipped.
    const QVariantMap map { { "P1.EN", QVariantMap { { "direction", "out" } } },
        { "P2.EN", QVariantMap { { "id", "P2.EN" }, { "direction", "out" } } }, { "junk", 3 } };
    entries = channelEntries(map);
    QCOMPARE(entries.size(), 2);
    // This id comes from the key. The indexes rely on QVariantMap iterating in key order, which
    // puts P1.EN before P2.EN.
    QCOMPARE(entries.at(0).value("id").toString(), QStringLiteral("P1.EN"));
    QCOMPARE(entries.at(1).value("id").toString(), QStringLiteral("P2.EN"));

    // A missing section and one of another type both give no entries instead of a fault.
    QVERIFY(channelEntries(QVariant()).isEmpty());
    QVERIFY(channelEntries(QVariant("text")).isEmpty());
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestGpioToolCore)
#include "tst_gpio_tool_core.moc"
