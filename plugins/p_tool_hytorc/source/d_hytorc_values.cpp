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

QString fillPlaceMarkers(const QString &text, const QStringList &values)
{
    // QString::arg() would warn about every marker the text lacks.
    QString filled;
    filled.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const int number = text.at(i + 1).digitValue();
            if (number >= 1 && number <= values.size()) {
                filled += values.at(number - 1);
                ++i;
                continue;
            }
        }
        filled += c;
    }
    return filled;
}

} // namespace HytorcTool
