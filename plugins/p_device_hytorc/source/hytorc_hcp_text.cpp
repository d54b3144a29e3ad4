/*
 * Holds the texts of the HCP dialogue and turns the tool's payloads into lines, records and maps,
 * keeping no state between calls. Both response and event payloads go through payloadLines()
 * first, then through filters of their own, because a line that is noise in a reply can matter in
 * an event.
 */
#include "hytorc_hcp_text.h"

#include <utilities/tools/d_utilities_conversions.h>

namespace HytorcDevice {

namespace {

const QString c_failureLine = QStringLiteral("FAILED");
const QString c_successCode = QStringLiteral("ERRORCODE,0");
const QString c_errorCodePrefix = QStringLiteral("ERRORCODE");

// The success code is compared whole: "ERRORCODE,0" passes, while "ERRORCODE,01" or a bare
// "ERRORCODE" is an error.
bool isErrorLine(const QString &line)
{
    return line == c_failureLine || (line.startsWith(c_errorCodePrefix) && line != c_successCode);
}

} // namespace

QByteArray HytorcHcpText::openingPayload() { return QByteArrayLiteral("UIC\r\n"); }
QByteArray HytorcHcpText::toolInfoCommand() { return QByteArrayLiteral("GET ADMIN TOOL_INFO\r\n"); }
QByteArray HytorcHcpText::jobsProfileListCommand() { return QByteArrayLiteral("GET JOBS PROFILE\r\n"); }
QByteArray HytorcHcpText::jobsProfileSetCommand() { return QByteArrayLiteral("SET JOBS PROFILE\r\n"); }
QByteArray HytorcHcpText::batteryStateCommand() { return QByteArrayLiteral("GET STATE BATTERY\r\n"); }
QByteArray HytorcHcpText::eventMarker() { return QByteArrayLiteral("SET EVENT LOG"); }

QStringList HytorcHcpText::ignoredReplyLines()
{
    return { QStringLiteral("HCD"), QStringLiteral("RESPONSE"), QStringLiteral("UIC"), c_successCode,
             QStringLiteral("PASSED") };
}

// The order is the meaning: toolInformation() pairs the keys with the reply lines by position, so
// moving a key relabels the values.
QStringList HytorcHcpText::toolInfoKeys()
{
    return { QStringLiteral("model"),     QStringLiteral("serial"),      QStringLiteral("uic_fw"),
             QStringLiteral("mdc_fw"),    QStringLiteral("bsm_fw"),      QStringLiteral("ublox_fw"),
             QStringLiteral("cycle_count"), QStringLiteral("cal_date"), QStringLiteral("pcb_version") };
}

QStringList HytorcHcpText::payloadLines(const QByteArray &payload)
{
    // Text ends at the first zero byte; what follows it is not read.
    const int zero = payload.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? payload : payload.left(zero));
    // Cut at every CR and LF: every frame of the tool passes here. The next
    // CR and the next LF are each looked for once, with Qt's own search, and
    // only again once the cutting has passed them.
    QStringList lines;
    int cr = text.indexOf(QLatin1Char('\r'));
    int lf = text.indexOf(QLatin1Char('\n'));
    // For "A\r\n\r\nB" the cuts fall at 1, 2, 3 and 4; the empty pieces between them are dropped,
    // leaving "A" and "B".
    for (int start = 0;;) {
        if (cr >= 0 && cr < start)
            cr = text.indexOf(QLatin1Char('\r'), start);
        if (lf >= 0 && lf < start)
            lf = text.indexOf(QLatin1Char('\n'), start);
        // The nearer of the two separators, the only one left, or the end of the text when neither
        // remains.
        const int end = cr < 0 ? (lf < 0 ? text.size() : lf) : (lf < 0 ? cr : qMin(cr, lf));
        const QStringRef line = text.midRef(start, end - start).trimmed();
        if (!line.isEmpty())
            lines.append(line.toString());
        if (end == text.size())
            return lines;
        start = end + 1;
    }
}

HytorcHcpText::Response HytorcHcpText::responseLines(const QByteArray &payload, const QString &commandText)
{
    static const QStringList ignored = ignoredReplyLines();
    // The command text carries CR LF while the cut lines are trimmed, so without this the tool's
    // echo would pass for a response line.
    const QString echo = commandText.trimmed();
    Response response;
    for (const QString &line : payloadLines(payload)) {
        if (ignored.contains(line) || line == echo)
            continue;
        // The first error line ends the reading: the lines before it stay in the response, those
        // after it are not looked at.
        if (isErrorLine(line)) {
            response.errorLine = line;
            break;
        }
        response.lines.append(line);
    }
    return response;
}

QStringList HytorcHcpText::eventLines(const QByteArray &payload)
{
    // Shorter than the list for replies: "UIC" and "PASSED" are kept here, and "FAILED" is an
    // ordinary line, not an error.
    static const QStringList skipped = { QStringLiteral("HCD"), QStringLiteral("RESPONSE"), c_successCode };
    QStringList lines;
    for (const QString &line : payloadLines(payload)) {
        if (!skipped.contains(line))
            lines.append(line);
    }
    return lines;
}

// Joins lines into records. A marker line starts a new record and discards an unfinished one; a
// line with enough commas is appended to the current record, without a separator; other lines are
// skipped. A record is delivered as soon as it has enough fields, and one still short at the end
// is dropped.
QList<QStringList> HytorcHcpText::eventRecords(const QStringList &lines)
{
    static const QString marker = QString::fromUtf8(eventMarker());
    QList<QStringList> records;
    QString record;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.contains(marker))
            record = QString(line).remove(marker);
        else if (line.count(QLatin1Char(',')) >= eventRecordFields)
            record.append(line);
        else
            continue;
        // Empty fields are kept, so "SET EVENT LOG,5,7" without its marker gives three fields, the
        // first one empty.
        const QStringList fields = record.split(QLatin1Char(','));
        if (fields.size() >= eventRecordFields) {
            records.append(fields);
            record.clear();
        }
    }
    return records;
}

QVariantMap HytorcHcpText::toolInformation(const QStringList &lines)
{
    static const QStringList keys = toolInfoKeys();
    QVariantMap information;
    // The shorter list decides: three lines fill "model", "serial" and "uic_fw" and leave the
    // other keys out, and surplus lines are ignored.
    for (int i = 0; i < lines.size() && i < keys.size(); ++i)
        information.insert(keys.at(i), lines.at(i));
    return information;
}

int HytorcHcpText::hundredths(const QString &text, bool *ok)
{
    return convDecimalToHundredths(text, ok);
}

} // namespace HytorcDevice
