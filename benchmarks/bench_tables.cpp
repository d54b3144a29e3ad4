/*
 * Collects timing samples in rows and prints them as Markdown tables on standard output.
 * interleave() fills the rows, percentile() and the functions built on it reduce them, and
 * printTable() does that reduction at print time, so that no derived figure is stored. NaN stands
 * for a figure the samples cannot give, and the tables show it as a dash.
 */
#include "bench_tables.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Bench {

double percentile(QVector<double> values, double fraction)
{
    if (values.isEmpty())
        return std::nan("");
    // Sorts the by-value copy, so the caller's samples keep the order they were taken in.
    std::sort(values.begin(), values.end());
    // Nearest rank, counted from zero: for 5 values and 0.5, ceil(2.5) - 1 = 2, the third
    // smallest. Fraction 0 gives -1, which the max below raises to the smallest value.
    const int index = std::min(int(values.size()) - 1, int(std::ceil(fraction * values.size())) - 1);
    return values.at(std::max(0, index));
}

void printTable(const QList<Row> &rows)
{
    QTextStream out(stdout);
    const auto cell = [](double value) {
        return std::isnan(value) ? QStringLiteral("-") : QString::number(value, 'f', 3);
    };
    out << QStringLiteral("| %1 | %2 | %3 | %4 | %5 |\n")
               .arg(QStringLiteral("measurement"), -62)
               .arg(QStringLiteral("n"), 5)
               .arg(QStringLiteral("median ms"), 11)
               .arg(QStringLiteral("p99 ms"), 11)
               .arg(QStringLiteral("note"));
    // Two wider than the padded columns, for the spaces beside a cell: 62 + 2, 5 + 2, 11 + 2.
    out << "|" << QString(64, QLatin1Char('-')) << "|" << QString(7, QLatin1Char('-')) << "|"
        << QString(13, QLatin1Char('-')) << "|" << QString(13, QLatin1Char('-')) << "|------|\n";
    for (const Row &row : rows) {
        out << QStringLiteral("| %1 | %2 | %3 | %4 | %5 |\n")
                   .arg(row.name, -62)
                   .arg(row.milliseconds.size(), 5)
                   .arg(cell(percentile(row.milliseconds, 0.5)), 11)
                   .arg(cell(p99(row)), 11)
                   .arg(row.note);
    }
    out.flush();
}

void printComparisons(const QList<Comparison> &comparisons)
{
    QTextStream out(stdout);
    out << "\n| " << QStringLiteral("against the machine's limits").leftJustified(72) << " | "
        << QStringLiteral("figure").rightJustified(10) << " | " << QStringLiteral("limit").rightJustified(10) << " | "
        << QStringLiteral("ratio").rightJustified(8) << " | target |\n";
    out << "|" << QString(74, QLatin1Char('-')) << "|" << QString(12, QLatin1Char('-')) << "|" << QString(12, QLatin1Char('-'))
        << "|" << QString(10, QLatin1Char('-')) << "|--------|\n";
    const auto cell = [](double value, int width) {
        return (std::isnan(value) ? QStringLiteral("-") : QString::number(value, 'f', 3)).rightJustified(width);
    };
    for (const Comparison &c : comparisons) {
        out << "| " << c.what.leftJustified(72) << " | " << cell(c.figure, 10) << " | " << cell(c.limit, 10) << " | "
            << cell(c.figure / c.limit, 8) << " | " << c.target << " |\n";
    }
    out.flush();
}

double median(const Row &row)
{
    return percentile(row.milliseconds, 0.5);
}

double mean(const Row &row)
{
    if (row.milliseconds.isEmpty())
        return std::nan("");
    // The 0.0 makes the running sum a double; an int 0 would cut off the fraction at each
    // addition.
    return std::accumulate(row.milliseconds.cbegin(), row.milliseconds.cend(), 0.0) / row.milliseconds.size();
}

double p99(const Row &row)
{
    // With 99 samples the rank would be ceil(98.01) = 99, the maximum; with 100 it is the second
    // largest.
    return row.milliseconds.size() < c_p99Samples ? std::nan("") : percentile(row.milliseconds, 0.99);
}

void interleave(const QList<Sampler> &samplers, int rounds)
{
    QVector<bool> stopped(samplers.size(), false);
    for (int round = 0; round < rounds; ++round) {
        bool any = false;
        for (int i = 0; i < samplers.size(); ++i) {
            if (stopped.at(i))
                continue;
            double ms = 0;
            if (samplers.at(i).take(ms)) {
                samplers.at(i).row->milliseconds.append(ms);
                any = true;
                continue;
            }
            stopped[i] = true;
            Row &row = *samplers.at(i).row;
            if (row.note.isEmpty())
                row.note = QStringLiteral("stopped after %1 of %2").arg(row.milliseconds.size()).arg(rounds);
        }
        // A round without one sample means that all samplers have stopped, so further rounds would
        // do nothing.
        if (!any)
            return;
    }
}

} // namespace Bench
