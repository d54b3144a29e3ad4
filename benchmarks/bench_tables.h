#pragma once

#include <QList>
#include <QString>
#include <QVector>

namespace Bench {

//! One measurement: its samples in milliseconds and a note (why it stopped, what it counted).
struct Row
{
    QString name;
    QVector<double> milliseconds;
    QString note;
};

//! A station figure beside the limit it stands against, and the ratio aimed at ("<= 1", "-" for none).
struct Comparison
{
    QString what;
    double figure;
    double limit;
    QString target;
};

//! The value below which \a fraction of \a values lie (nearest rank); NaN for none.
double percentile(QVector<double> values, double fraction);
double median(const Row &row);
double p99(const Row &row);

//! Every row: its count, median, 99th percentile and note, as a table on standard output.
void printTable(const QList<Row> &rows);
//! Every comparison: figure, limit, their ratio and the ratio aimed at, as a table on standard output.
void printComparisons(const QList<Comparison> &comparisons);

} // namespace Bench
