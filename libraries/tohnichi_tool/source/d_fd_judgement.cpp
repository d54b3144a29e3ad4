/*
 * Compares the numbers of one split frame with the preset's limits and gives the codes, the values
 * to report and the verdict. Both judging methods follow the same course: limits, fields, serial,
 * verdict. Each early return leaves ok at false, so a click is OK only when it passes to the end.
 * Nothing is kept between calls.
 */
#include "d_fd_judgement.h"

#include <utilities/tools/d_utilities_conversions.h>
#include <utilities/logging/d_utilities_log.h>

#include <QtMath>

#include <cmath>
#include <limits>

namespace TohnichiTool {

namespace {

constexpr double c_notConfigured = -1.0;

double limit(const QVariantMap &preset, const char *name)
{
    return preset.value(QLatin1String(name), c_notConfigured).toDouble();
}

// A field that is no finite number ("nan" and "inf" read as numbers) has no
// torque: compared with the limits, NaN would pass for OK.
bool readNumber(const QByteArray &text, double &value)
{
    bool readable = false;
    value = text.toDouble(&readable);
    // Callers must go by the return value: after a failure the number may be 0 for unreadable
    // text, or NaN or infinite.
    return readable && qIsFinite(value);
}

int truncated(double value)
{
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return int(std::trunc(qBound(lowest, value, highest)));
}

/*!
 * The torque of a field read as a number, in hundredths, from its digits:
 * "10.12" is 1012 hundredths, where 10.12 * 100.0 falls just short of it.
 */
int hundredths(const QByteArray &field, double torque)
{
    bool exact = false;
    const int value = convDecimalToHundredths(QString::fromLatin1(field), &exact);
    // Text that does not convert exactly falls back to the number already read, scaled and cut.
    return exact ? value : truncated(torque * 100.0);
}

// With limits 10 and 12, 9.9 gives 2, both 10 and 12 give 0, and 12.1 gives 1.
int code(double value, double minimum, double maximum)
{
    if (minimum > value)
        return 2;
    if (value > maximum)
        return 1;
    return 0;
}

QString joined(double minimum, double maximum)
{
    return QString::number(minimum, 'g', 6) + QStringLiteral(" - ") + QString::number(maximum, 'g', 6);
}

} // namespace

DFdJudgement DFdJudgement::torqueOnly(const QList<QByteArray> &fields, const QVariantMap &preset,
                                      const SerialCheck &serial)
{
    DFdJudgement judgement;
    const double torqueMin = limit(preset, "torqueMin");
    const double torqueMax = limit(preset, "torqueMax");
    // Returns before the serial is checked, so serialOk stays true and the caller sees a plain NOK
    // without codes.
    if (torqueMin == c_notConfigured || torqueMax == c_notConfigured) {
        D_STATIC_LOG(critical) << "ERROR: Missing parameter in config file for FDD";
        return judgement;
    }
    double torque = 0;
    // A reading of exactly -1 counts as no torque, like an unreadable field. The -100 set below is
    // that -1 in hundredths, the same value torqueAndAngle reports for an unreadable torque.
    if (!readNumber(fields.value(2), torque) || torque == -1.0) {
        judgement.torqueCode = -1;
        judgement.convertedTorque = -100;
    } else {
        judgement.convertedTorque = hundredths(fields.value(2), torque);
        judgement.torqueCode = code(torque, torqueMin, torqueMax);
    }
    // Checked after the torque, so the judgement of another wrench's click still carries its
    // torque and code.
    if (!serial(fields.value(4))) {
        judgement.serialOk = false;
        return judgement;
    }
    judgement.ok = judgement.torqueCode == 0;
    return judgement;
}

DFdJudgement DFdJudgement::torqueAndAngle(const QList<QByteArray> &fields, const QVariantMap &preset,
                                          const SerialCheck &serial)
{
    DFdJudgement judgement;
    const double torqueMin = limit(preset, "torqueMin");
    const double torqueMax = limit(preset, "torqueMax");
    const double angleMin = limit(preset, "angleMin");
    const double angleMax = limit(preset, "angleMax");
    if (torqueMin == c_notConfigured || torqueMax == c_notConfigured || angleMin == c_notConfigured
        || angleMax == c_notConfigured) {
        D_STATIC_LOG(critical) << "ERROR: Missing parameter in config file for FDDAD";
        return judgement;
    }
    double torque = 0;
    const bool torqueRead = readNumber(fields.value(2), torque);
    if (!torqueRead)
        torque = -1.0;
    double angle = 0;
    // Only the first three characters are the angle: a field starting with "045" gives 45 whatever
    // follows.
    if (!readNumber(fields.value(4).left(3), angle))
        angle = -1.0;
    // One unusable value voids both codes. A torque of 11.5 with an unreadable angle gives codes
    // -1 and -1, while convertedTorque is still 1150 and angle is -1.
    if (!torqueRead || torque == -1.0 || angle == -1.0) {
        D_STATIC_LOG(critical) << "ERROR: Invalid field among" << fields.value(2) << "and" << fields.value(4);
        judgement.torqueCode = -1;
        judgement.angleCode = -1;
    } else {
        judgement.torqueCode = code(torque, torqueMin, torqueMax);
        judgement.angleCode = code(angle, angleMin, angleMax);
    }
    judgement.convertedTorque = torqueRead ? hundredths(fields.value(2), torque) : truncated(torque * 100.0);
    judgement.angle = truncated(angle);
    if (!serial(fields.value(5))) {
        judgement.serialOk = false;
        return judgement;
    }
    judgement.ok = judgement.torqueCode == 0 && judgement.angleCode == 0;
    return judgement;
}

QString DFdJudgement::range(const QVariantMap &preset)
{
    // The torque pair comes first: torque 10 to 12.5 with angle 30 to 60 gives "10 - 12.5". If one
    // torque limit is absent or negative, the result is "30 - 60".
    for (const auto &pair : { std::make_pair("torqueMin", "torqueMax"), std::make_pair("angleMin", "angleMax") }) {
        if (!preset.contains(QLatin1String(pair.first)) || !preset.contains(QLatin1String(pair.second)))
            continue;
        const double minimum = limit(preset, pair.first);
        const double maximum = limit(preset, pair.second);
        if (minimum >= 0 && maximum >= 0)
            return joined(minimum, maximum);
    }
    return QString();
}

} // namespace TohnichiTool
