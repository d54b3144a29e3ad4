// A plant of stations on one mosquitto broker: every station program
// producing back to back for a set time, one plant subscriber reading
// every production message, the broker restarted in the middle. Prints
// what the plant received against what the stations made, the latency from
// a controller's result to the plant, and what the run cost the broker
// and the stations. Exits with 1 when a production message was lost or
// published twice beyond QoS 1's rule.

#include "plant_run.h"

#include <bench_tables.h>

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QMap>
#include <QTextStream>

#include <cmath>
#include <test_support/tree_paths.h>

using Bench::percentile;
using PlantBenchmark::PlantRun;

namespace {

//! The stations' Quendo devices read their controllers' result block this often.
constexpr int c_pollPeriodMs = 100;

// Formats a figure for the report. NaN, which percentile() gives for no samples and p99() for too
// few, becomes a dash, so a missing figure cannot be taken for a zero.
QString number(double value, int decimals = 1)
{
    return std::isnan(value) ? QStringLiteral("-") : QString::number(value, 'f', decimals);
}

// Writes the whole report: one wide table row for the run, the comparison with the latency limit,
// the steady latencies by time window, and the faults. It works on a finished Result and changes
// nothing in it; the percentiles are worked out here from the raw latencies.
void printResult(const PlantRun::Options &options, const PlantRun::Result &result)
{
    QTextStream out(stdout);
    const PlantBenchmark::ProductionLedger::Figures &figures = result.figures;
    // Latencies outside the start burst and the outage, in the order run() appended them. The
    // windows below rely on that order, and percentile() leaves it alone because it sorts a copy.
    const QVector<double> &steady = result.steadyLatenciesMs;
    out << "\n| stations | s | products | events | QoS 1 copies | lost | duplicated | out of order | results missing"
           " | result to plant median ms | p99 ms | max ms | start burst: n, p99, max ms | held by the outage: n, max ms"
           " | queued at return | broker % core | broker MiB | station % core (mean, max) | station private, PSS MiB"
           " | benchmark % core | load |\n";
    out << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    // The cells follow the header's order by position alone, so a column added or moved must
    // change the header, the separator row and this chain together. Bench::p99() takes a Row,
    // hence the nameless rows around the latencies: they bring its minimum of 100 samples along,
    // while the median and the maximum (fraction 1.0) are given from one sample on. Memory arrives
    // in KiB and is divided by 1024.0 to show MiB. A negative queue count prints as a dash, a true
    // zero as 0.
    out << "| " << options.stations << " | " << number(result.seconds, 0) << " | " << figures.products << " | "
        << figures.events << " | " << figures.copies << " | " << figures.lost << " | " << figures.duplicated << " | "
        << figures.outOfOrder << " | " << figures.resultsMissing << " | " << number(percentile(steady, 0.5)) << " | "
        << number(Bench::p99({ QString(), steady, QString() })) << " | " << number(percentile(steady, 1.0)) << " | "
        << QStringLiteral("%1, %2, %3")
               .arg(result.burstLatenciesMs.size())
               .arg(number(Bench::p99({ QString(), result.burstLatenciesMs, QString() })))
               .arg(number(percentile(result.burstLatenciesMs, 1.0)))
        << " | "
        << (options.brokerRestart ? QStringLiteral("%1, %2")
                                        .arg(result.outageLatenciesMs.size())
                                        .arg(number(percentile(result.outageLatenciesMs, 1.0), 0))
                                  : QStringLiteral("-"))
        << " | " << (result.queuedAtReturn < 0 ? QStringLiteral("-") : QString::number(result.queuedAtReturn)) << " | "
        << number(result.brokerCorePercent, 2) << " | " << number(result.brokerResidentKiB / 1024.0) << " | "
        << number(result.stationCorePercent) << ", " << number(result.stationCorePercentMax) << " | "
        << number(result.stationPrivateKiB / 1024.0, 0) << ", " << number(result.stationProportionalKiB / 1024.0, 0)
        << " | " << number(result.benchmarkCorePercent) << " | " << number(result.loadAverage) << " |\n";
    // Empties this stream's buffer before printComparisons() writes to stdout through a stream of
    // its own; otherwise its table could come out ahead of this one.
    out.flush();
    // The device reads its controller every 100 ms: a result waits up to one period for its read.
    Bench::printComparisons({ { QStringLiteral("result to plant, p99 / (poll period %1 ms + 50 ms), start burst and outage apart")
                                    .arg(c_pollPeriodMs),
        Bench::p99({ QString(), steady, QString() }), c_pollPeriodMs + 50.0, QStringLiteral("<= 1") } });
    out << "\n";
    // The steady results' tail over the run, by 20 s: where the slow ones fall.
    QMap<int, QVector<double>> windows;
    // Latency i belongs to second i of steadySeconds. Dividing by 20 and cutting off the fraction
    // gives the window: a result tightened at 45 s goes to window 2, printed below as 40. Results
    // made while the last products end can open windows beyond the set time.
    for (int i = 0; i < steady.size(); ++i)
        windows[int(result.steadySeconds.value(i) / 20)].append(steady.at(i));
    out << "result to plant by 20 s of the run (from s: n, median, max ms):";
    // QMap iterates in key order, so the windows come out in time order. A window without results
    // has no entry and is left out.
    for (auto it = windows.cbegin(); it != windows.cend(); ++it)
        out << " " << it.key() * 20 << ": " << it.value().size() << ", " << number(percentile(it.value(), 0.5)) << ", "
            << number(percentile(it.value(), 1.0)) << ";";
    out << "\n";
    out << "station resident memory " << number(result.stationResidentKiB / 1024.0, 0)
        << " MiB (shared libraries counted in every station)\n";
    out << "tightenings " << figures.tightenings << ", products complete " << figures.completeProducts << " of "
        << figures.products << ", messages read " << figures.messages << ", expected " << figures.expectedEvents
        << "\n";
    if (!result.slowest.isEmpty())
        out << "slowest results: " << result.slowest.join(QStringLiteral("; ")) << "\n";
    // The same list decides the exit code in main(), so the sentence printed here and the code
    // returned agree. It also holds faults that are not about messages, such as a station that did
    // not stop well.
    if (result.faults.isEmpty()) {
        out << "every production message received, none lost, none published twice beyond QoS 1's rule\n";
    } else {
        out << result.faults.size() << " faults:\n";
        for (const QString &fault : result.faults)
            out << "  " << fault << "\n";
    }
    out.flush();
}

// Reads a whole number from the command line. An option that was not given yields an empty string,
// which toInt() rejects just as it does "12x"; both end in the fallback.
int intOption(const QCommandLineParser &parser, const QString &name, int fallback)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

// Turns the command line into options, runs the plant and prints its result. Returns 0 without
// faults, 1 with faults, and 2 when the plant could not be set up and there is nothing to print.
int main(int argc, char *argv[])
{
    // No window is shown: the benchmark runs where there is no display, as the stations do.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Stations producing on one mosquitto broker, watched by one plant subscriber."));
    parser.addHelpOption();
    PlantRun::Options options;
    parser.addOptions({
        { QStringLiteral("stations"), QStringLiteral("How many stations (1)."), QStringLiteral("n") },
        { QStringLiteral("seconds"), QStringLiteral("How long they produce (60)."), QStringLiteral("s") },
        { QStringLiteral("screws"), QStringLiteral("Screws per product (2)."), QStringLiteral("n") },
        { QStringLiteral("trigger-delay"),
            QStringLiteral("The operator's time from the screwdriver freed to the tightening, ms (1500)."),
            QStringLiteral("ms") },
        { QStringLiteral("outage"), QStringLiteral("How long the broker stays away, s (5)."), QStringLiteral("s") },
        { QStringLiteral("no-broker-restart"), QStringLiteral("Keep the broker up all the time.") },
        { QStringLiteral("drain"), QStringLiteral("How long the last products may take to end, s (180)."),
            QStringLiteral("s") },
        { QStringLiteral("stationapp"), QStringLiteral("The station program (the build's)."), QStringLiteral("path") },
        { QStringLiteral("quiet"), QStringLiteral("Only the figures.") },
        { QStringLiteral("keep-output"), QStringLiteral("Write each station's output and the broker's log there."),
            QStringLiteral("folder") },
    });
    // Ends the program by itself for --help or an unknown option, so no broker or station is
    // started then.
    parser.process(application);
    // The value already in options is the fallback, so the defaults are those of PlantRun::Options
    // and the numbers in the help texts have to follow them. qMax then lifts values that are too
    // small: "--stations 0" gives 1, "--drain 3" gives 10, and "--trigger-delay" may be 0.
    options.stations = qMax(1, intOption(parser, QStringLiteral("stations"), options.stations));
    options.seconds = qMax(1, intOption(parser, QStringLiteral("seconds"), options.seconds));
    options.screws = qMax(1, intOption(parser, QStringLiteral("screws"), options.screws));
    options.triggerDelayMs = qMax(0, intOption(parser, QStringLiteral("trigger-delay"), options.triggerDelayMs));
    options.outageSeconds = qMax(1, intOption(parser, QStringLiteral("outage"), options.outageSeconds));
    options.drainSeconds = qMax(10, intOption(parser, QStringLiteral("drain"), options.drainSeconds));
    options.brokerRestart = !parser.isSet(QStringLiteral("no-broker-restart"));
    options.verbose = !parser.isSet(QStringLiteral("quiet"));
    // Empty when the option is absent, and run() then writes no logs.
    options.outputFolder = parser.value(QStringLiteral("keep-output"));
    const QString executable = parser.isSet(QStringLiteral("stationapp"))
        ? parser.value(QStringLiteral("stationapp"))
        : StationTest::buildPath(QStringLiteral(STATIONAPP_FILE));

    // Made after the application, since its timers and event loops need one, and destroyed before
    // it, being declared later.
    PlantRun plant(executable, options);
    const PlantRun::Result result = plant.run();
    // Without a start the figures are meaningless, so only the reason is told, on stderr, away
    // from the tables.
    if (!result.started) {
        QTextStream(stderr) << "plant: " << result.setupError << "\n";
        return 2;
    }
    printResult(options, result);
    return result.faults.isEmpty() ? 0 : 1;
}
