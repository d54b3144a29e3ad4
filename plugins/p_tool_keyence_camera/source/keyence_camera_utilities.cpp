/*
 * Turns one comma-separated reply line into a flat map of named values. parseResponse() chooses by
 * the line's beginning: an error line goes to parseErrorResponse(), a result line is judged
 * detailed or standard by isDetailed() and passed to the matching tool reader, whose list is then
 * flattened into numbered keys. A malformed line still gives a map, with "error" and the status
 * "NG".
 */
#include "keyence_camera_utilities.h"

#include <utilities/logging/d_utilities_log.h>

namespace KeyenceCameraTool {

namespace {

const QString c_globalStatus = QStringLiteral("global_status");
const QString c_ng = QStringLiteral("NG");
const QString c_ok = QStringLiteral("OK");
// The tool readers write these keys and parseResponse() looks them up again, so both sides must
// keep the same text.
const QString c_toolNumber = QStringLiteral("tool_number");
const QString c_toolType = QStringLiteral("tool_type");
const QString c_toolResult = QStringLiteral("tool_result");
const QString c_matchRateRaw = QStringLiteral("match_rate_raw");
const QString c_detailedData = QStringLiteral("detailed_data");
const QString c_resultsList = QStringLiteral("results_list");
const QString c_toolCount = QStringLiteral("tool_count");

constexpr int c_maxToolNumber = 64;
// Index of the first tool field. Fields 0 to 2 are the command, the number and the status; a
// detailed line has three more before its tools.
constexpr int c_standardFirstTool = 3;
constexpr int c_detailedFirstTool = 6;

QVariantMap failure(const QString &reason)
{
    // Has no "tool_count" and no "results_list", unlike the reading of an error line.
    return { { QStringLiteral("error"), reason }, { c_globalStatus, c_ng } };
}

/*!
 * Stores \a field under \a key as a decimal number, or -1 with the field as
 * received under \a rawKey when it is none.
 */
void storeNumber(QVariantMap &reading, const QString &key, const QString &rawKey, const QString &field)
{
    bool ok = false;
    const int value = field.toInt(&ok, 10);
    reading.insert(key, ok ? value : -1);
    if (!ok)
        reading.insert(rawKey, field);
}

//! A field of \a size characters that is not a negative number (no number counts as 0).
bool isUnsignedField(const QString &field, int size)
{
    // Text such as "abcde" passes with size 5, because toInt() gives 0 for it; storeNumber() later
    // stores -1 and keeps the text.
    return field.size() == size && field.toInt() >= 0;
}

// Only the field widths tell the layouts apart. "RT,20,OK,LOGC,00010,001,01OK" is detailed;
// "RT,5,OK,01,OK,0950" is not, as its field 3 has two characters. The count is tested first
// because at() needs a valid index.
bool isDetailed(const QStringList &fields)
{
    return fields.size() >= 6 && fields.at(3).size() == 4 && isUnsignedField(fields.at(4), 5)
        && isUnsignedField(fields.at(5), 3);
}

} // namespace

QVariantMap Keyence_camera_utilities::parseResponse(const QString &text)
{
    // Without trimming, a line end would stay in the last field and spoil its comparison or
    // number.
    const QString line = text.trimmed();
    if (line.startsWith(QLatin1String("ER,")))
        return parseErrorResponse(line);
    if (!line.startsWith(QLatin1String("RT,")))
        return failure(QStringLiteral("Incorrect response format (not RT or ER)."));
    const QStringList fields = line.split(QLatin1Char(','));
    // Empty fields count: "RT,," has three and passes, with the number -1 and an empty status.
    if (fields.size() < 3)
        return failure(QStringLiteral("Incomplete response (less than 3 fields)."));

    QVariantMap reading;
    reading.insert(QStringLiteral("response_command"), fields.at(0));
    storeNumber(reading, QStringLiteral("result_number"), QStringLiteral("result_number_raw"), fields.at(1));
    reading.insert(c_globalStatus, fields.at(2));

    int count = 0;
    QVariantList tools;
    if (isDetailed(fields)) {
        reading.insert(QStringLiteral("format_type"), QStringLiteral("detailed"));
        reading.insert(QStringLiteral("logic_result"), fields.at(3));
        storeNumber(reading, QStringLiteral("processing_time_ms"), QStringLiteral("processing_time_raw"), fields.at(4));
        storeNumber(reading, QStringLiteral("program_number"), QStringLiteral("program_number_raw"), fields.at(5));
        tools = parseDetailedTools(fields, c_detailedFirstTool, count);
    } else {
        reading.insert(QStringLiteral("format_type"), QStringLiteral("standard"));
        tools = parseStandardTools(fields, c_standardFirstTool, count);
    }

    QStringList results;
    for (int i = 0; i < tools.size(); ++i) {
        const QVariantMap tool = tools.at(i).toMap();
        const QString prefix = QStringLiteral("tool_%1_").arg(i);
        reading.insert(prefix + QLatin1String("number"), tool.value(c_toolNumber));
        reading.insert(prefix + QLatin1String("type"), tool.value(c_toolType));
        reading.insert(prefix + QLatin1String("result"), tool.value(c_toolResult));
        // A standard tool has only the match rate, a detailed one only its raw field; the absent
        // one gets no key instead of an invalid value.
        for (const QString &key : { c_matchRateRaw, c_detailedData }) {
            if (tool.contains(key))
                reading.insert(prefix + key, tool.value(key));
        }
        results.append(tool.value(c_toolResult).toString());
    }
    reading.insert(c_resultsList, results);
    reading.insert(c_toolCount, count);
    return reading;
}

QVariantMap Keyence_camera_utilities::parseErrorResponse(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    // "ER,T2" and "ER,T2,03,1" both end here, without an "error_code".
    if (fields.size() != 3)
        return failure(QStringLiteral("Invalid error response format."));
    const QString &code = fields.at(2);
    QString description;
    if (code == QLatin1String("03"))
        description = QStringLiteral(
            "Command cannot be executed under current conditions/settings (Auto transmission may be enabled).");
    else if (code == QLatin1String("02"))
        description = QStringLiteral("Command not recognized.");
    else if (code == QLatin1String("22"))
        description = QStringLiteral("Incorrect parameters.");
    else
        description = QStringLiteral("Unknown error code: %1").arg(code);
    return { { QStringLiteral("response_command"), fields.at(0) }, { QStringLiteral("failed_command"), fields.at(1) },
        { QStringLiteral("error_code"), code }, { c_globalStatus, c_ng },
        { QStringLiteral("error_description"), description }, { c_toolCount, 0 }, { c_resultsList, QStringList() } };
}

QVariantList Keyence_camera_utilities::parseStandardTools(const QStringList &fields, int first, int &count)
{
    count = 0;
    QVariantList tools;
    // "RT,13,ok" has nothing after its status: no tool and no warning.
    if (first < 0 || fields.size() <= first)
        return tools;
    // With 9 fields and first 3, i takes 3 and 6 and ends at 9. With 8 fields the group at 6 lacks
    // its match rate, so i stays at 6 and the warning names that index.
    int i = first;
    for (; i + 2 < fields.size(); i += 3) {
        // A tool number that is no number is taken as the position correction's.
        const int number = fields.at(i).toInt();
        tools.append(QVariantMap { { c_toolNumber, number }, { c_toolType, toolType(number) },
            { c_toolResult, fields.at(i + 1) }, { c_matchRateRaw, fields.at(i + 2) } });
        ++count;
    }
    if (i < fields.size())
        D_STATIC_LOG(warning).noquote() << "Warning: Incomplete tool data at index" << i;
    return tools;
}

QVariantList Keyence_camera_utilities::parseDetailedTools(const QStringList &fields, int first, int &count)
{
    count = 0;
    QVariantList tools;
    // A negative first starts at 0 here, while parseStandardTools() returns no tools for it.
    for (int i = qMax(first, 0); i < fields.size(); ++i) {
        const QString &field = fields.at(i);
        if (field.size() < 2)
            continue;
        bool ok = false;
        const int number = field.left(2).toInt(&ok, 10);
        if (!ok)
            continue;
        // "01OK" gives tool 1 with "OK"; "02xx" gives tool 2 with "--", which hasUndecidedResult()
        // reports. "OK" is looked for first, so it wins in a field that holds both words.
        QString result = QStringLiteral("--");
        if (field.contains(c_ok))
            result = c_ok;
        else if (field.contains(c_ng))
            result = c_ng;
        tools.append(QVariantMap { { c_toolNumber, number }, { c_toolType, toolType(number) },
            { c_toolResult, result }, { c_detailedData, field } });
        ++count;
    }
    return tools;
}

bool Keyence_camera_utilities::isOk(const QString &text)
{
    return text == c_ok;
}

// An empty list gives false: a line without tools counts as decided.
bool Keyence_camera_utilities::hasUndecidedResult(const QStringList &results)
{
    for (const QString &result : results) {
        if (result != c_ok && result != c_ng)
            return true;
    }
    return false;
}

QString Keyence_camera_utilities::toolType(int number)
{
    if (number == 0)
        return QStringLiteral("position_correction");
    if (number >= 1 && number <= c_maxToolNumber)
        return QStringLiteral("tool_%1").arg(number);
    return QStringLiteral("unknown");
}

} // namespace KeyenceCameraTool
