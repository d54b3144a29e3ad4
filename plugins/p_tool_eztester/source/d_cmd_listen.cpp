/*
 * Turns each frame the device hands on into one judged event: the lock and the preset are read
 * from the parent tool, the line is split by a pattern, and the torque is compared with the
 * preset's limits. What must last between lines lives in the tool's properties and is read afresh
 * for each reply, so a start or stop tightening acts from the next line on. Torque and limits go
 * through the same text conversion to hundredths, which keeps comparisons on the limit exact.
 */
#include "d_cmd_listen.h"

#include <plugins_management/tightening/d_tool_identity.h>
#include <utilities/logging/d_utilities_log.h>
#include "p_tool_eztester.h"

#include <QRegularExpression>

namespace EzTesterTool {

namespace {

const QString c_torqueMin = QStringLiteral("torqueMin");
const QString c_torqueMax = QStringLiteral("torqueMax");
// Checked apart from the pattern, which would also match some shorter lines, such as one of 30
// bytes with a single blank after the counter.
constexpr int c_minimumFrameSize = 31;
constexpr int c_ok = 1;
constexpr int c_nok = 2;

// Groups 1 to 5 are the counter, torque, unit, sign and optional execution time; the clock time
// and date in groups 6 and 7 must be present but are not passed on. The pattern is built once, at
// the first call.
const QRegularExpression &resultLine()
{
    // The whole text must match: \z, unlike $, takes no line end before the end.
    static const QRegularExpression pattern(QStringLiteral(
        R"(\A(\d{4})\s+([+-]?\d+\.\d+)\s+([A-Za-z\.]+)\s*([=<>])\s*([+-]?\d+\.\d+)?\s+(\d{2}:\d{2})\s+(\d{2}[a-zA-Z]{3}\d{2})\z)"));
    return pattern;
}

QString signName(const QString &sign)
{
    if (sign == QLatin1String("="))
        return QStringLiteral("EQU");
    if (sign == QLatin1String("<"))
        return QStringLiteral("INF");
    // The pattern lets no other sign through, so this is ">".
    return QStringLiteral("SUP");
}

/*!
 * A decimal text times 100, the point moved in the text itself: "13.01"
 * gives exactly 1301, where 13.01 * 100.0 would give 1300.9999999999998
 * and judge a torque on the limit as above it.
 */
double hundredths(const QString &text, bool *ok = nullptr)
{
    QString digits = text.trimmed();
    const int point = digits.indexOf(QLatin1Char('.'));
    // Without a point there is nothing to move, and an exponent would be torn apart by the move,
    // so both are multiplied: "3" gives 300.
    if (point < 0 || digits.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        bool parsed = false;
        const double value = digits.toDouble(&parsed) * 100.0;
        if (ok)
            *ok = parsed;
        return parsed ? value : 0.0;
    }
    QString fraction = digits.mid(point + 1);
    // Two decimals are needed for the move: "12.3" becomes "12.30" and then "1230".
    while (fraction.size() < 2)
        fraction.append(QLatin1Char('0'));
    QString shifted = digits.left(point) + fraction.left(2);
    // Further decimals stay behind the new point: "2.505" becomes "250.5". A sign stays in front:
    // "-0.29" becomes "-029", which reads as -29.
    if (fraction.size() > 2)
        shifted += QLatin1Char('.') + fraction.mid(2);
    bool parsed = false;
    const double value = shifted.toDouble(&parsed);
    if (ok)
        *ok = parsed;
    return parsed ? value : 0.0;
}

//! A preset limit in hundredths; 0 for a value that is no number.
double limitHundredths(const QVariant &limit)
{
    // Going through text brings a limit held as the number 0.29 in as "0.29", which gives 29, the
    // same as a torque line that reads "0.29".
    return hundredths(limit.toString());
}

} // namespace

DCmdListen::DCmdListen(const QVariantMap &parameters, QObject *parent)
    : DSubscriptionListen(parameters, parent)
{
}

DCmdListen::DCmdListen(QObject *parent)
    : DCmdListen(QVariantMap(), parent)
{
}

DCmdListen::~DCmdListen() = default;

QSharedPointer<ICommand> DCmdListen::clone(const QVariantMap &parameters)
{
    // The copy gets the same parent, since that is where the tool's properties are found.
    return QSharedPointer<DCmdListen>(new DCmdListen(parameters, parent()));
}

QVariantMap DCmdListen::frameToEventData(const QByteArray &frame)
{
    if (frame.size() < c_minimumFrameSize) {
        D_STATIC_LOG(critical) << "ERROR: listen EZ tester data frame does not match expected size";
        return {};
    }
    // Bytes from the first zero byte on are ignored here, although the size check above has
    // counted them.
    const int end = frame.indexOf('\0');
    const QString text = QString::fromLatin1(end < 0 ? frame : frame.left(end));
    const QRegularExpressionMatch match = resultLine().match(text);
    if (!match.hasMatch()) {
        D_STATIC_LOG(critical) << "ERROR: listen EZ tester data frame does not match expected format";
        return {};
    }
    // The counter stays text and keeps its leading zeros; a missing execution time becomes an
    // empty text.
    return { { QStringLiteral("eventCountNo"), match.captured(1) },
        { QStringLiteral("convertedTorque"), hundredths(match.captured(2)) },
        { QStringLiteral("unit"), match.captured(3) }, { QStringLiteral("sign"), signName(match.captured(4)) },
        { QStringLiteral("executionTime"), match.captured(5) } };
}

// Returns false when the reply has no frame or the parent is not this tool; a line that is dropped
// on purpose counts as handled and returns true.
bool DCmdListen::eventDataReceived(quint64 instructionId, const QVariantMap &reply)
{
    const auto frame = reply.constFind(QStringLiteral("frame"));
    if (frame == reply.constEnd()) {
        D_LOG(critical) << "ERROR: No frame provided for instructionId =" << instructionId;
        return false;
    }
    auto *tool = qobject_cast<PToolEzTester *>(parent());
    if (!tool)
        return false;
    // A locked tester's results are no tightening of this station: gone without trace.
    if (tool->getProperty(QStringLiteral("lock"), false).toBool())
        return true;
    // Preset number 0 means that no preset is set and skips the check for limits. Both limits then
    // default to 0 below, so that a torque of 0.00 alone is judged OK.
    const uint presetNo = tool->getProperty(QStringLiteral("virtualPresetNo"), 0).toUInt();
    const QVariantMap preset = tool->getProperty(QStringLiteral("virtualPreset"), QVariantMap()).toMap();
    if (presetNo != 0 && (!preset.contains(c_torqueMin) || !preset.contains(c_torqueMax))) {
        D_LOG(critical) << "ERROR: Configuration (preset) is incorect. There might be a misconfiguration. instructionId ="
                        << instructionId;
        return true;
    }
    QVariantMap event = frameToEventData(frame->toByteArray());
    if (event.isEmpty())
        return true;

    const QVariant torqueMin = preset.value(c_torqueMin, 0);
    const QVariant torqueMax = preset.value(c_torqueMax, 0);
    const double torque = event.value(QStringLiteral("convertedTorque")).toDouble();
    int status = c_nok;
    // With limits 12 and 13 a torque of "13.00" gives 1300 and passes, while "13.01" gives 1301
    // and does not.
    if (torque >= limitHundredths(torqueMin) && torque <= limitHundredths(torqueMax))
        status = c_ok;
    event.insert(QStringLiteral("status"), status);
    event.insert(QStringLiteral("presetNo"), presetNo);
    stampToolIdentity(*this, event);
    // Shows the limits as the preset holds them, not in hundredths: "12 - 13".
    event.insert(QStringLiteral("range"), QString(torqueMin.toString() + QStringLiteral(" - ") + torqueMax.toString()));
    commandUpdateResult(QStringLiteral("eventData"), event);
    return true;
}

} // namespace EzTesterTool
