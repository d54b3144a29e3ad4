#pragma once

#include <QVector>

#include <algorithm>
#include <cmath>

namespace BenchmarkFigures {

//! The value below which \a fraction of \a values lie (nearest rank); NaN for none.
inline double percentile(QVector<double> values, double fraction)
{
    if (values.isEmpty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const int index = std::min(int(values.size()) - 1, int(std::ceil(fraction * values.size())) - 1);
    return values.at(std::max(0, index));
}

} // namespace BenchmarkFigures
