#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace KeyenceCameraTool {

/*!
 * The reader of the Keyence sensor's reply lines: one line, trimmed, split
 * at every comma (empty fields kept), becomes a flat map of named values.
 *
 * - Result lines "RT,<number>,<status>,…": "response_command",
 *   "result_number" (-1 with "result_number_raw" when it is no decimal
 *   number), "global_status" as received, "format_type" and the tools. The
 *   "detailed" layout (field 4 of 4 characters, field 5 of 5 and field 6 of
 *   3, neither of the last two negative) adds "logic_result",
 *   "processing_time_ms" and "program_number" and one tool per further
 *   field; the "standard" layout has a tool per group of three fields (tool
 *   number, result, match rate). Each tool is flattened under "tool_<i>_"
 *   (i its place in the list) as "number", "type", "result", and
 *   "match_rate_raw" or "detailed_data"; "results_list" and "tool_count"
 *   sum them up.
 * - Error lines "ER,<command>,<code>": "failed_command", "error_code",
 *   "error_description", "global_status" "NG", no tool.
 * - Anything else: "error" with the reason and "global_status" "NG".
 *
 * Nothing is scaled: the sensor's texts pass on as received. Every
 * operation is static and keeps no state.
 */
class Keyence_camera_utilities : public QObject
{
    Q_OBJECT

public:
    //! The reading of one reply line \a text.
    static QVariantMap parseResponse(const QString &text);
    //! The reading of an error line \a text, already trimmed and beginning with "ER,".
    static QVariantMap parseErrorResponse(const QString &text);
    /*!
     * The tools of a standard line: a group of three \a fields per tool
     * from \a first on; \a count is the number of tools. One or two fields
     * left over are logged as a warning and left out.
     */
    static QVariantList parseStandardTools(const QStringList &fields, int first, int &count);
    /*!
     * The tools of a detailed line: one per field from \a first on whose two
     * first characters are a tool number (other fields are skipped).
     */
    static QVariantList parseDetailedTools(const QStringList &fields, int first, int &count);
    //! Whether \a text is exactly "OK".
    static bool isOk(const QString &text);
    //! Whether any of \a results is neither "OK" nor "NG".
    static bool hasUndecidedResult(const QStringList &results);
    //! The type of the tool \a number: "position_correction" (0), "tool_<n>" (1 to 64) or "unknown".
    static QString toolType(int number);
};

} // namespace KeyenceCameraTool
