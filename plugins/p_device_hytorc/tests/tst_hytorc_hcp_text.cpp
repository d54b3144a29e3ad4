// The text rules of HCP: reply and event payloads into lines, the tool
// information, and torques in hundredths.

#include "hytorc_hcp_text.h"
#include "hytorc_program.h"

#include <QTest>

using HytorcDevice::HytorcHcpText;
using HytorcDevice::HytorcProgram;

// The functions under test are static and keep no link or timer, so there is no set-up: each _data
// slot lists inputs with their results, and the test beside it makes the calls.
class TestHytorcHcpText : public QObject
{
    Q_OBJECT

private slots:
    void responseRule_data();
    void responseRule();
    void eventRule_data();
    void eventRule();
    void eventRecords_data();
    void eventRecords();
    void toolInformation_data();
    void toolInformation();
    void hundredths_data();
    void hundredths();
    void programLines_data();
    void programLines();
    void presets_data();
    void presets();
    void profileText_data();
    void profileText();
};

void TestHytorcHcpText::responseRule_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("error");
    // The command is passed with its line end, yet the echo is recognised, so the comparison
    // ignores surrounding white space.
    QTest::newRow("markers and echo dropped")
        << QByteArray("RESPONSE\r\nGET ADMIN TOOL_INFO\r\nLION 3\r\nERRORCODE,0\r\n")
        << "GET ADMIN TOOL_INFO\r\n" << QStringList { "LION 3" } << QString();
    QTest::newRow("empty lines and padding") << QByteArray("\r\n\r\n   word  \r\n") << "X" << QStringList { "word" }
                                            << QString();
    // Also mixes LF, CR and CR LF as line ends. A reply of nothing but markers gives no lines and
    // no error.
    QTest::newRow("all markers") << QByteArray("HCD\nRESPONSE\rUIC\r\nPASSED\r\nERRORCODE,0") << "X" << QStringList()
                                 << QString();
    // The echo is looked for line by line against the whole command. A command of two lines never
    // equals a single line, so both parts of its echo come through as data.
    QTest::newRow("a two-line command's echo stays")
        << QByteArray("SET PING INTERVAL\r\n125\r\nERRORCODE,0\r\n") << "SET PING INTERVAL\r\n125"
        << QStringList { "SET PING INTERVAL", "125" } << QString();
    // Lines before the error are kept and those after it are not read, so a caller can get both
    // lines and an error.
    QTest::newRow("FAILED stops the reading") << QByteArray("A\r\nFAILED\r\nB\r\n") << "X" << QStringList { "A" }
                                              << "FAILED";
    QTest::newRow("failed in lower case is data") << QByteArray("failed\r\n") << "X" << QStringList { "failed" }
                                                  << QString();
    // Only the code 0 is dropped as a marker. Any other code, or none as in the next row, becomes
    // the error line.
    QTest::newRow("another error code") << QByteArray("ERRORCODE,12\r\n") << "X" << QStringList() << "ERRORCODE,12";
    QTest::newRow("a bare error code") << QByteArray("ERRORCODE\r\n") << "X" << QStringList() << "ERRORCODE";
    // The lengths are given because a plain C string would end at the zero byte and leave the
    // second part empty. The "C" behind the zero must not appear.
    QTest::newRow("read up to a zero byte") << QByteArray("A\r\nB", 4) + QByteArray("\0C\r\n", 4) << "X"
                                            << QStringList { "A", "B" } << QString();
    QTest::newRow("every CR and every LF ends a line, the last needs neither")
        << QByteArray("A\rB\n\nC\n\r\r D\r\n\nE") << "X" << QStringList { "A", "B", "C", "D", "E" } << QString();
    // C2 A0 is a no-break space and E2 80 83 an em space. Trimming happens after decoding, so both
    // go, and the line holding only an em space counts as empty.
    QTest::newRow("UTF-8, trimmed of Unicode spaces") << QByteArray("\xC2\xA0mot\xC3\xA9\xC2\xA0\r\n\xE2\x80\x83\n")
        << "X" << QStringList { QString::fromUtf8("mot\xC3\xA9") } << QString();
}

void TestHytorcHcpText::responseRule()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, command);
    QFETCH(QStringList, lines);
    QFETCH(QString, error);
    const HytorcHcpText::Response response = HytorcHcpText::responseLines(payload, command);
    QCOMPARE(response.lines, lines);
    QCOMPARE(response.errorLine, error);
    // isError() must agree with errorLine: it is true exactly when that text is not empty.
    QCOMPARE(response.isError(), !error.isEmpty());
}

void TestHytorcHcpText::eventRule_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("lines");
    // Events drop fewer lines than responses: HCD, RESPONSE and the zero code go, while UIC and
    // PASSED stay. A code other than 0 is an ordinary line here and does not stop the reading.
    QTest::newRow("markers kept but three") << QByteArray("HCD\r\nSET EVENT LOG\r\nRESPONSE\r\nUIC\r\nPASSED\r\nERRORCODE,0\r\nERRORCODE,3\r\n")
                                            << QStringList { "SET EVENT LOG", "UIC", "PASSED", "ERRORCODE,3" };
    // Only the outer spaces go. The one before the last comma stays, and so does the comma, which
    // matters when the line is split into fields.
    QTest::newRow("trimmed") << QByteArray("  a,b , \r\n") << QStringList { "a,b ," };
}

void TestHytorcHcpText::eventRule()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, lines);
    QCOMPARE(HytorcHcpText::eventLines(payload), lines);
}

void TestHytorcHcpText::eventRecords_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("fieldCounts");

    // Fifteen fields. The rows below vary where the record stands and what follows its last field.
    const QString record = QStringLiteral("2026-12-28,10:11:12,5,J7,PA,TQ,x,y,12.5,z,NM,T,w,OK,1.5");
    // The date follows the marker directly, with no comma between, so the marker has to be cut off
    // before splitting.
    QTest::newRow("behind the marker") << QStringList { "SET EVENT LOG" + record } << QList<int> { 15 };
    // The trailing comma adds an empty sixteenth field, which is kept.
    QTest::newRow("on the line after the marker")
        << QStringList { "SET EVENT LOG", record + "," } << QList<int> { 16 };
    QTest::newRow("two records, the second with more fields")
        << QStringList { "SET EVENT LOG", record + ",", record + ",x,y" } << QList<int> { 16, 17 };
    QTest::newRow("too few fields") << QStringList { "SET EVENT LOG,a,b,c" } << QList<int> {};
    // The record has enough fields, but without SET EVENT LOG it is not taken.
    QTest::newRow("a record line without its marker")
        << QStringList { "HCD", record } << QList<int> {};
}

void TestHytorcHcpText::eventRecords()
{
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, fieldCounts);
    QList<int> counts;
    // Only the number of fields per record is compared, not their contents.
    for (const QStringList &fields : HytorcHcpText::eventRecords(lines))
        counts << fields.size();
    QCOMPARE(counts, fieldCounts);
}

void TestHytorcHcpText::toolInformation_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QVariantMap>("information");
    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven.append(QString::number(i));
    // The keys go by position. Lines ten and eleven have no key and are ignored.
    QTest::newRow("eleven lines") << eleven
                                  << QVariantMap { { "model", "0" }, { "serial", "1" }, { "uic_fw", "2" },
                                         { "mdc_fw", "3" }, { "bsm_fw", "4" }, { "ublox_fw", "5" },
                                         { "cycle_count", "6" }, { "cal_date", "7" }, { "pcb_version", "8" } };
    // Keys without a line are left out of the map, not set to an empty text.
    QTest::newRow("three lines") << QStringList { "M", "S", "U" }
                                 << QVariantMap { { "model", "M" }, { "serial", "S" }, { "uic_fw", "U" } };
}

void TestHytorcHcpText::toolInformation()
{
    QFETCH(QStringList, lines);
    QFETCH(QVariantMap, information);
    QCOMPARE(HytorcHcpText::toolInformation(lines), information);
}

void TestHytorcHcpText::hundredths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("number");
    // Where a binary product falls just short of the hundredth.
    QTest::newRow("0.29") << "0.29" << 29 << true;
    QTest::newRow("2.3") << "2.3" << 230 << true;
    // Further digits are cut off, not rounded: 1234.5 becomes 1234. The negative row cuts toward
    // zero, so -12.7 gives -12 and not -13.
    QTest::newRow("12.345") << "12.345" << 1234 << true;
    QTest::newRow("-0.127") << "-0.127" << -12 << true;
    QTest::newRow("55.5") << "55.5" << 5550 << true;
    QTest::newRow("1.5") << "1.5" << 150 << true;
    QTest::newRow("100") << "100" << 10000 << true;
    QTest::newRow("-1.5") << "-1.5" << -150 << true;
    QTest::newRow("padded, no whole part") << " .5 " << 50 << true;
    QTest::newRow("plus sign, trailing point") << "+7." << 700 << true;
    QTest::newRow("an exponent") << "1.5e1" << 1500 << true;
    QTest::newRow("not a number") << "abc" << 0 << false;
    QTest::newRow("empty") << "" << 0 << false;
    QTest::newRow("a lone point") << "." << 0 << false;
    // Times 100 this is 2147483700, above the largest int, 2147483647. It is refused with 0 and
    // false instead of wrapping; the next row is the last value that fits.
    QTest::newRow("past 32 bits") << "21474837" << 0 << false;
    QTest::newRow("the largest") << "21474836.47" << 2147483647 << true;
}

void TestHytorcHcpText::hundredths()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(bool, number);
    // Starts as the opposite of what is expected, so the check fails if hundredths() leaves the
    // flag untouched.
    bool ok = !number;
    QCOMPARE(HytorcHcpText::hundredths(text, &ok), value);
    QCOMPARE(ok, number);
}

void TestHytorcHcpText::programLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QVariantMap>("entry");
    // The first four fields are required. Torque stays text at this stage, and progId is the
    // number passed by the caller, not part of the line.
    QTest::newRow("four fields") << "A,TQ,NM,100"
                                 << QVariantMap { { "name", "A" }, { "type", "TQ" }, { "unit", "NM" }, { "torque", "100" },
                                        { "progId", 3 } };
    // The fields after the fourth are optional and get a key only when present. The eighth, "X",
    // is ignored.
    QTest::newRow("eight fields") << "B,TQ,FTLB,55.5,30,5,LH,X"
                                  << QVariantMap { { "name", "B" }, { "type", "TQ" }, { "unit", "FTLB" },
                                         { "torque", "55.5" }, { "angle", "30" }, { "release", "5" },
                                         { "fastener", "LH" }, { "progId", 3 } };
    // An empty field keeps its key with an empty text, and fields are trimmed: " 10" becomes "10".
    QTest::newRow("empty and padded fields") << "P1,,NM, 10"
                                             << QVariantMap { { "name", "P1" }, { "type", "" }, { "unit", "NM" },
                                                    { "torque", "10" }, { "progId", 3 } };
    // Fewer than four fields give an empty map, without even the progId.
    QTest::newRow("three fields") << "X,Y,Z" << QVariantMap();
}

void TestHytorcHcpText::programLines()
{
    QFETCH(QString, line);
    QFETCH(QVariantMap, entry);
    QCOMPARE(HytorcProgram::parseProgramLine(line, 3), entry);
}

void TestHytorcHcpText::presets_data()
{
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<QVariantMap>("preset");
    // The torque becomes hundredths, 55.5 to 5550, and the angle moves from "angle" to
    // "targetAngle". Release and fastener pass through as text.
    QTest::newRow("all keys") << HytorcProgram::parseProgramLine("B,TQ,FTLB,55.5,30,5,LH", 2)
                              << QVariantMap { { "name", "B" }, { "type", "TQ" }, { "unit", "ft.lb" },
                                     { "torque", 5550 }, { "targetAngle", 30 }, { "release", "5" },
                                     { "fastener", "LH" }, { "progId", 2 } };
    // The unit is matched without regard to case. With no angle in the line, the preset has no
    // targetAngle key at all.
    QTest::newRow("no angle, nm") << HytorcProgram::parseProgramLine("A,TQ,nm,0.29", 1)
                                  << QVariantMap { { "name", "A" }, { "type", "TQ" }, { "unit", "N.m" },
                                         { "torque", 29 }, { "progId", 1 } };
    // An unknown unit is put in upper case and kept. An unreadable torque and an angle that is not
    // a whole number both become 0, so the key is present, unlike in the row without an angle.
    QTest::newRow("other unit, angle no whole number")
        << HytorcProgram::parseProgramLine("C,TA,In.Lb,abc,30.5", 4)
        << QVariantMap { { "name", "C" }, { "type", "TA" }, { "unit", "IN.LB" }, { "torque", 0 }, { "targetAngle", 0 },
               { "progId", 4 } };
}

void TestHytorcHcpText::presets()
{
    QFETCH(QVariantMap, entry);
    QFETCH(QVariantMap, preset);
    QCOMPARE(HytorcProgram::buildPresetData(entry), preset);
}

void TestHytorcHcpText::profileText_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantMap>("preset");
    // The line ends after the torque, so angle, release and fastener are filled in as 0, 0 and RH.
    // The selection preset gets the same angle, written as text here and not as a number.
    QTest::newRow("optional fields filled in") << "P1,TQ,NM,100" << "SET JOBS PROFILE\r\nP1,TQ,NM,100,0,0,RH"
                                               << QVariantMap { { "targetAngle", "0" }, { "torque", 10000 } };
    QTest::newRow("as listed") << "B,TQ,FTLB,55.5,30,5,LH" << "SET JOBS PROFILE\r\nB,TQ,FTLB,55.5,30,5,LH"
                               << QVariantMap { { "targetAngle", "30" }, { "torque", 5550 } };
    // Defaults are for missing fields at the end. An empty type is sent as it is, because a value
    // put there would change the program.
    QTest::newRow("an empty type stays empty") << "P1,,NM,2.3" << "SET JOBS PROFILE\r\nP1,,NM,2.3,0,0,RH"
                                               << QVariantMap { { "targetAngle", "0" }, { "torque", 230 } };
    // Names containing %1 or %2 must survive. If the text were built by chained QString::arg()
    // calls, later values would be put into the name.
    QTest::newRow("place markers in a name") << "%1%2,TQ,NM,1" << "SET JOBS PROFILE\r\n%1%2,TQ,NM,1,0,0,RH"
                                             << QVariantMap { { "targetAngle", "0" }, { "torque", 100 } };
}

void TestHytorcHcpText::profileText()
{
    QFETCH(QString, line);
    QFETCH(QString, text);
    QFETCH(QVariantMap, preset);
    // Entries come from the real line parser, so these rows also depend on the keys it sets or
    // leaves out.
    const QVariantMap entry = HytorcProgram::parseProgramLine(line, 1);
    QCOMPARE(HytorcProgram::profileText(entry), text);
    QCOMPARE(HytorcProgram::selectionPreset(entry), preset);
}

QTEST_GUILESS_MAIN(TestHytorcHcpText)
#include "tst_hytorc_hcp_text.moc"
