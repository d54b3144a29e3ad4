#include "d_hytorc_values.h"

#include <cmath>

namespace HytorcTool {

namespace {

// Far beyond any torque or angle, and still exact in both types: a
// malformed value is clamped instead of overflowing the conversion.
constexpr double c_limit = 4.0e18;

double bounded(double number)
{
    return qBound(-c_limit, number, c_limit);
}

} // namespace

qint64 roundedInteger(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? qRound64(bounded(number)) : 0;
}

qint64 truncatedInteger(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? qint64(std::trunc(bounded(number))) : 0;
}

qint64 wholeUnits(qint64 hundredths)
{
    return hundredths / 100;
}

} // namespace HytorcTool
