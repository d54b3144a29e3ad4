#pragma once

#include <QList>
#include <QString>
#include <QVector>

#include <functional>

namespace Bench {

//! One measurement: its samples in milliseconds and a note (why it stopped, what it counted).
struct Row
{
    QString name;
    QVector<double> milliseconds;
    QString note;
};

//! A station figure beside the limit it stands against, and the ratio aimed at ("<= 1").
struct Comparison
{
    QString what;
    double figure;
    double limit;
    QString target;
};

//! Fewer samples than this have no 99th percentile: it would be their maximum, or near it.
constexpr int c_p99Samples = 100;

//! The value below which \a fraction of \a values lie (nearest rank); NaN for none.
double percentile(QVector<double> values, double fraction);
double median(const Row &row);
//! The mean of the row's samples; NaN for none.
double mean(const Row &row);
//! The row's 99th percentile; NaN below c_p99Samples samples.
double p99(const Row &row);

/*!
 * One way of taking a sample of a row: true and the sample in \a ms, or
 * false when none could be taken (its row's note then says why).
 */
struct Sampler
{
    Row *row;
    std::function<bool(double &ms)> take;
};

/*!
 * Takes one sample of each sampler in turn, \a rounds times, so that rows
 * set against each other are measured at the same moments of a machine
 * whose load changes. A sampler that fails is left out from then on, and
 * its row notes after how many samples it stopped, unless it said why.
 */
void interleave(const QList<Sampler> &samplers, int rounds);

//! Every row: its count, median, 99th percentile and note, as a table on standard output.
void printTable(const QList<Row> &rows);
//! Every comparison: figure, limit, their ratio and the ratio aimed at, as a table on standard output.
void printComparisons(const QList<Comparison> &comparisons);

} // namespace Bench
