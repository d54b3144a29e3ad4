/*
 * Feeds literal reply lines to a static parser and compares the map it returns, so no sensor,
 * socket or plug-in takes part. Each slot with a matching _data function runs once per row of the
 * table that function fills. The map is flat: the tools of a line sit under keys prefixed tool_0_,
 * tool_1_ and so on, beside results_list and tool_count, while a malformed line leaves an error
 * text and a global_status of NG. Warnings are read through a log capture local to the test. The
 * slots share no state and do not depend on their order.
 */
#include "keyence_camera_utilities.h"

#include <test_support/log_capture.h>

#include <QtTest>

using KeyenceCameraTool::Keyence_camera_utilities;
using StationTest::LogCapture;

/*
 * The Keyence sensor's reply lines as the parser reads them: result lines in
 * both layouts, error lines, and every way a line fails.
 */
class TestKeyenceCameraUtilities : public QObject
{
    Q_OBJECT

private slots:
    void linesReadAsTheirFields_data();
    void linesReadAsTheirFields();
    void standardLeftoversAreWarnedAboutAtTheirIndex_data();
    void standardLeftoversAreWarnedAboutAtTheirIndex();
    void toolNumbersGiveTheirTypes_data();
    void toolNumbersGiveTheirTypes();
    void detailedToolsKeepTheirPlaceInTheList();
    void judgementsAreCaseSensitive();
};

void TestKeyenceCameraUtilities::linesReadAsTheirFields_data()
{
    QTest::addColumn<QString>("line");
    // Only the keys named here are compared, then the whole key set.
    QTest::addColumn<QVariantMap>("expected");
    // The order of the names in a row is free, since the test sorts them. A key the parser adds or
    // drops fails the row even when no value is expected for it.
    QTest::addColumn<QStringList>("keys");

    // A malformed line leaves just this pair, without response_command, tool_count or
    // results_list. A well-formed ER line is different: it keeps a tool_count of 0 and an empty
    // list.
    const QStringList failureKeys { "error", "global_status" };
    // The number is read as decimal, so "00012" gives 12. With no tool in the line, results_list
    // is still present, as an empty list.
    QTest::newRow("standard, no tool") << "RT,00012,OK"
                                       << QVariantMap { { "response_command", "RT" }, { "result_number", 12 },
                                              { "global_status", "OK" }, { "format_type", "standard" },
                                              { "results_list", QStringList() }, { "tool_count", 0 } }
                                       << QStringList { "response_command", "result_number", "global_status",
                                              "format_type", "results_list", "tool_count" };
    // After three leading fields the standard layout repeats groups of number, verdict and match
    // rate: 9 fields give (9 - 3) / 3 = 2 tools. The match rate stays text, so "0950" keeps its
    // zero. The NG of the second tool does not touch global_status, which is the line's own third
    // field.
    QTest::newRow("standard, two tools")
        << "RT,5,OK,01,OK,0950,02,NG,0321"
        << QVariantMap { { "result_number", 5 }, { "global_status", "OK" }, { "format_type", "standard" },
               { "tool_0_number", 1 }, { "tool_0_type", "tool_1" }, { "tool_0_result", "OK" },
               { "tool_0_match_rate_raw", "0950" }, { "tool_1_number", 2 }, { "tool_1_type", "tool_2" },
               { "tool_1_result", "NG" }, { "tool_1_match_rate_raw", "0321" },
               { "results_list", QStringList { "OK", "NG" } }, { "tool_count", 2 } }
        << QStringList { "response_command", "result_number", "global_status", "format_type", "tool_0_number",
               "tool_0_type", "tool_0_result", "tool_0_match_rate_raw", "tool_1_number", "tool_1_type",
               "tool_1_result", "tool_1_match_rate_raw", "results_list", "tool_count" };
    // The line is trimmed before it is split; otherwise the last field would read "NG" plus the
    // line end and the first would not be a plain "RT".
    QTest::newRow("white space around the line") << "  RT,3,NG\r\n"
                                                 << QVariantMap { { "result_number", 3 }, { "global_status", "NG" } }
                                                 << QStringList { "response_command", "result_number",
                                                        "global_status", "format_type", "results_list", "tool_count" };
    // An unreadable result number does not reject the line: it reads -1, the text is kept under
    // result_number_raw, and the verdict is still taken. The raw key is there only in this case.
    QTest::newRow("result number no number")
        << "RT,x1,OK"
        << QVariantMap { { "result_number", -1 }, { "result_number_raw", "x1" } }
        << QStringList { "response_command", "result_number", "result_number_raw", "global_status", "format_type",
               "results_list", "tool_count" };
    // Here the fields at index 3 to 5 are logic result, time and program, and tools start at index
    // 6, one field each. In "03xOKx" the first two characters give tool 3 and the verdict is found
    // further on. The field "9" yields no tool, so "05NG" becomes tool_1 and the count is 2.
    QTest::newRow("detailed")
        << "RT,7,OK,LOGC,00123,004,03xOKx,9,05NG"
        << QVariantMap { { "format_type", "detailed" }, { "logic_result", "LOGC" }, { "processing_time_ms", 123 },
               { "program_number", 4 }, { "tool_0_number", 3 }, { "tool_0_type", "tool_3" }, { "tool_0_result", "OK" },
               { "tool_0_detailed_data", "03xOKx" }, { "tool_1_number", 5 }, { "tool_1_result", "NG" },
               { "results_list", QStringList { "OK", "NG" } }, { "tool_count", 2 } }
        << QStringList { "response_command", "result_number", "global_status", "format_type", "logic_result",
               "processing_time_ms", "program_number", "tool_0_number", "tool_0_type", "tool_0_result",
               "tool_0_detailed_data", "tool_1_number", "tool_1_type", "tool_1_result", "tool_1_detailed_data",
               "results_list", "tool_count" };
    // Letters do not rule out the detailed layout: "abcde" and "xyz" have the five and three
    // characters it expects. Both values then read -1, each with its text kept under a _raw key.
    QTest::newRow("detailed, fields of the right sizes but no numbers")
        << "RT,7,OK,LOGC,abcde,xyz"
        << QVariantMap { { "format_type", "detailed" }, { "processing_time_ms", -1 },
               { "processing_time_raw", "abcde" }, { "program_number", -1 }, { "program_number_raw", "xyz" },
               { "tool_count", 0 } }
        << QStringList { "response_command", "result_number", "global_status", "format_type", "logic_result",
               "processing_time_ms", "processing_time_raw", "program_number", "program_number_raw", "results_list",
               "tool_count" };
    // "-0012" also has five characters, but its sign rules out the detailed layout. Fields 3 to 5
    // then form one standard group: "LOGC" is no number and reads as tool 0, hence
    // position_correction, "-0012" lands in the verdict and "004" in the match rate.
    QTest::newRow("a negative processing time makes it standard")
        << "RT,7,OK,LOGC,-0012,004"
        << QVariantMap { { "format_type", "standard" }, { "tool_0_number", 0 },
               { "tool_0_type", "position_correction" }, { "tool_0_result", "-0012" }, { "tool_count", 1 } }
        << QStringList { "response_command", "result_number", "global_status", "format_type", "tool_0_number",
               "tool_0_type", "tool_0_result", "tool_0_match_rate_raw", "results_list", "tool_count" };
    // The order of the checks decides, not the position in the text: NG stands first in "02NGOK"
    // and the result is still OK.
    QTest::newRow("detailed, both verdicts in a field: OK first")
        << "RT,1,OK,LOGC,00001,001,02NGOK"
        << QVariantMap { { "tool_0_result", "OK" }, { "results_list", QStringList { "OK" } } }
        << QStringList { "response_command", "result_number", "global_status", "format_type", "logic_result",
               "processing_time_ms", "program_number", "tool_0_number", "tool_0_type", "tool_0_result",
               "tool_0_detailed_data", "results_list", "tool_count" };
    // A field without a verdict still counts as a tool and enters the list as "--", the mark that
    // hasUndecidedResult finds.
    QTest::newRow("detailed, no verdict in a field")
        << "RT,1,OK,LOGC,00001,001,02xx"
        << QVariantMap { { "tool_0_result", "--" }, { "results_list", QStringList { "--" } } }
        << QStringList { "response_command", "result_number", "global_status", "format_type", "logic_result",
               "processing_time_ms", "program_number", "tool_0_number", "tool_0_type", "tool_0_result",
               "tool_0_detailed_data", "results_list", "tool_count" };
    // The code stays text with its leading zero. A sensor error is a line read successfully, so
    // its message is under error_description and there is no error key.
    QTest::newRow("error 03") << "ER,T2,03"
                              << QVariantMap { { "response_command", "ER" }, { "failed_command", "T2" },
                                     { "error_code", "03" }, { "global_status", "NG" },
                                     { "error_description",
                                         "Command cannot be executed under current conditions/settings (Auto "
                                         "transmission may be enabled)." },
                                     { "tool_count", 0 }, { "results_list", QStringList() } }
                              << QStringList { "response_command", "failed_command", "error_code", "global_status",
                                     "error_description", "tool_count", "results_list" };
    QTest::newRow("error 02") << "ER,PW,02" << QVariantMap { { "error_description", "Command not recognized." } }
                              << QStringList { "response_command", "failed_command", "error_code", "global_status",
                                     "error_description", "tool_count", "results_list" };
    QTest::newRow("error 22") << "ER,PW,22" << QVariantMap { { "error_description", "Incorrect parameters." } }
                              << QStringList { "response_command", "failed_command", "error_code", "global_status",
                                     "error_description", "tool_count", "results_list" };
    QTest::newRow("unknown error code") << "ER,T2,99"
                                        << QVariantMap { { "error_description", "Unknown error code: 99" } }
                                        << QStringList { "response_command", "failed_command", "error_code",
                                               "global_status", "error_description", "tool_count", "results_list" };
    // A surplus field makes the whole line malformed instead of being ignored, so even
    // failed_command is absent.
    QTest::newRow("error line of 4 fields")
        << "ER,T2,03,x" << QVariantMap { { "error", "Invalid error response format." }, { "global_status", "NG" } }
        << failureKeys;
    QTest::newRow("neither RT nor ER")
        << "XX,1,OK"
        << QVariantMap { { "error", "Incorrect response format (not RT or ER)." }, { "global_status", "NG" } }
        << failureKeys;
    QTest::newRow("lower-case prefix") << "rt,1,OK"
                                       << QVariantMap { { "error", "Incorrect response format (not RT or ER)." } }
                                       << failureKeys;
    // An empty line also has fewer than 3 fields; this message shows that the prefix is checked
    // before the field count.
    QTest::newRow("empty") << QString() << QVariantMap { { "error", "Incorrect response format (not RT or ER)." } }
                           << failureKeys;
    QTest::newRow("two fields")
        << "RT,5" << QVariantMap { { "error", "Incomplete response (less than 3 fields)." }, { "global_status", "NG" } }
        << failureKeys;
}

void TestKeyenceCameraUtilities::linesReadAsTheirFields()
{
    QFETCH(QString, line);
    QFETCH(QVariantMap, expected);
    QFETCH(QStringList, keys);
    const QVariantMap reading = Keyence_camera_utilities::parseResponse(line);
    // A missing key reads as an invalid QVariant, so an expected key that the parser left out
    // fails here as well.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QCOMPARE(reading.value(it.key()), it.value());
    QStringList sorted = keys;
    // QMap returns its keys in ascending order, so the expected names have to be sorted to match.
    sorted.sort();
    QCOMPARE(reading.keys(), sorted);
}

void TestKeyenceCameraUtilities::standardLeftoversAreWarnedAboutAtTheirIndex_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("tools");
    // Index of the first field of the incomplete group, or -1 where no warning is expected.
    QTest::addColumn<int>("leftAt");

    QTest::newRow("whole groups") << "RT,5,OK,01,OK,0950" << 1 << -1;
    // Two fields remain after the leading three, one short of a group, so no tool is read and the
    // warning names index 3.
    QTest::newRow("5 fields") << "RT,5,OK,01,OK" << 0 << 3;
    // The first group fills indexes 3 to 5 and still counts as a tool; "02" and "NG" are left over
    // from index 6.
    QTest::newRow("8 fields") << "RT,5,OK,01,OK,0950,02,NG" << 1 << 6;
    QTest::newRow("no tool field") << "RT,5,OK" << 0 << -1;
}

void TestKeyenceCameraUtilities::standardLeftoversAreWarnedAboutAtTheirIndex()
{
    QFETCH(QString, line);
    QFETCH(int, tools);
    QFETCH(int, leftAt);
    // Created before the parse, as the warning is logged during that call.
    LogCapture log;
    const QVariantMap reading = Keyence_camera_utilities::parseResponse(line);
    QCOMPARE(reading.value("tool_count").toInt(), tools);
    const QList<LogCapture::Line> warnings = log.linesContaining(QStringLiteral("Warning: Incomplete tool data at index"));
    // These rows end here, because the checks below take the first entry of a list that must be
    // empty for them.
    if (leftAt < 0) {
        QVERIFY(warnings.isEmpty());
        return;
    }
    // One warning per line, not per leftover field: the 8-field row leaves two fields and still
    // logs once.
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings.first().type, QtWarningMsg);
    QVERIFY2(warnings.first().text.contains(QStringLiteral("Warning: Incomplete tool data at index %1").arg(leftAt)),
        qPrintable(warnings.first().text));
}

// Number 0 is the position correction, numbers up to 64 are named after themselves, and values on
// either side of that range are unknown but keep their number.
void TestKeyenceCameraUtilities::toolNumbersGiveTheirTypes_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("expectedNumber");
    QTest::addColumn<QString>("type");

    QTest::newRow("0") << "00" << 0 << "position_correction";
    // Unlike the result number, which falls back to -1, an unreadable tool number in the standard
    // layout becomes 0 and so takes the type of tool 0.
    QTest::newRow("no number") << "ab" << 0 << "position_correction";
    QTest::newRow("5") << "05" << 5 << "tool_5";
    QTest::newRow("64") << "64" << 64 << "tool_64";
    QTest::newRow("65") << "65" << 65 << "unknown";
    QTest::newRow("negative") << "-1" << -1 << "unknown";
}

void TestKeyenceCameraUtilities::toolNumbersGiveTheirTypes()
{
    QFETCH(QString, number);
    QFETCH(int, expectedNumber);
    QFETCH(QString, type);
    // The number is placed in one complete standard group, so it is the only thing that differs
    // between rows.
    const QVariantMap reading = Keyence_camera_utilities::parseResponse(QStringLiteral("RT,1,OK,%1,OK,0900").arg(number));
    QCOMPARE(reading.value("tool_0_number"), QVariant(expectedNumber));
    QCOMPARE(reading.value("tool_0_type"), QVariant(type));
}

void TestKeyenceCameraUtilities::detailedToolsKeepTheirPlaceInTheList()
{
    // A skipped field takes no place: the next tool is the next entry.
    int count = -1;
    // Reading starts at index 6, the first tool field. "x" and "zzOK" yield no tool, unlike an
    // unreadable number in the standard layout, which reads as 0. The count starts at -1, so a 1
    // afterwards proves that the call set it.
    const QVariantList tools = Keyence_camera_utilities::parseDetailedTools(
        { "RT", "1", "OK", "LOGC", "00001", "001", "x", "zzOK", "07OK" }, 6, count);
    QCOMPARE(count, 1);
    QCOMPARE(tools.size(), 1);
    QCOMPARE(tools.first().toMap().value("tool_number"), QVariant(7));
    // The same fields through the full parser: the entry's tool_number becomes tool_0_number,
    // numbered by its place in the list and not by its field index.
    const QVariantMap reading = Keyence_camera_utilities::parseResponse(QStringLiteral("RT,1,OK,LOGC,00001,001,x,zzOK,07OK"));
    QCOMPARE(reading.value("tool_0_number"), QVariant(7));
    QVERIFY(!reading.contains("tool_1_number"));
}

void TestKeyenceCameraUtilities::judgementsAreCaseSensitive()
{
    QVERIFY(Keyence_camera_utilities::isOk("OK"));
    // The comparison is exact: "OK " fails because isOk does not trim. The text is passed as the
    // message so that a failure names its input.
    for (const char *text : { "ok", "NG", "OK ", "" })
        QVERIFY2(!Keyence_camera_utilities::isOk(QString::fromLatin1(text)), text);
    // An empty list has nothing undecided, so a line without tools is not held back by this check.
    QVERIFY(!Keyence_camera_utilities::hasUndecidedResult({}));
    QVERIFY(!Keyence_camera_utilities::hasUndecidedResult({ "OK", "NG" }));
    QVERIFY(Keyence_camera_utilities::hasUndecidedResult({ "OK", "--" }));
    // "ok" is neither verdict in its exact spelling, so it counts as undecided just as "--" does.
    QVERIFY(Keyence_camera_utilities::hasUndecidedResult({ "ok" }));
}

QTEST_GUILESS_MAIN(TestKeyenceCameraUtilities)
#include "tst_keyence_camera_utilities.moc"
