#include "station_probe.h"

#include "process_station.h"

#include <test_support/test_slowdown.h>
#include <test_support/wait_helpers.h>

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace StationTest {

namespace {

// Descriptors the station may open meanwhile for its own ends (a file it
// reads, a timer), beyond those of the attack.
constexpr int c_descriptorSlack = 2;

} // namespace

StationProbe::StationProbe(ProcessStation &station, const QString &apiUrl, const QStringList &curlArguments)
    : m_station(station)
    , m_apiUrl(apiUrl)
    , m_curlArguments(curlArguments)
{
}

qint64 StationProbe::memoryKiB() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(m_station.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression resident(QStringLiteral("^VmRSS:\\s+(\\d+) kB"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = resident.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

int StationProbe::descriptors() const
{
    const QDir folder(QStringLiteral("/proc/%1/fd").arg(m_station.processId()));
    return folder.exists() ? folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size() : -1;
}

qint64 StationProbe::windowMs(int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    const QVariant visible = m_station.window().property(QStringLiteral("RootPage"), QString(), QStringLiteral("visible"));
    const qint64 elapsed = clock.elapsed();
    return visible.isValid() && elapsed <= boundMs ? elapsed : -1;
}

qint64 StationProbe::apiMs(int boundMs)
{
    QProcess curl;
    QStringList arguments { QStringLiteral("--silent"), QStringLiteral("--output"), QStringLiteral("/dev/null"),
        QStringLiteral("--write-out"), QStringLiteral("%{http_code}"), QStringLiteral("--max-time"),
        QString::number(qMax(1, boundMs / 1000)) };
    arguments << m_curlArguments << m_apiUrl + QStringLiteral("/getStatus");
    QElapsedTimer clock;
    clock.start();
    curl.start(QStringLiteral("curl"), arguments);
    // The event loop runs meanwhile: the station's output is read on, so
    // that a station logging a flood never waits on a full pipe to the test.
    if (!waitUntil([&] { return curl.state() == QProcess::NotRunning; }, boundMs + 5000)) {
        curl.kill();
        curl.waitForFinished(1000);
        return -1;
    }
    const qint64 elapsed = clock.elapsed();
    const QByteArray status = curl.readAllStandardOutput();
    return curl.exitCode() == 0 && status == "200" && elapsed <= boundMs ? elapsed : -1;
}

StationProbe::Figures StationProbe::sample(const QString &label)
{
    Figures figures;
    figures.windowMs = windowMs();
    figures.apiMs = apiMs();
    figures.memoryKiB = memoryKiB();
    figures.descriptors = descriptors();
    qInfo().noquote() << QStringLiteral("[attack] %1: memory %2 KiB, descriptors %3, window %4 ms, API %5 ms")
                             .arg(label)
                             .arg(figures.memoryKiB)
                             .arg(figures.descriptors)
                             .arg(figures.windowMs)
                             .arg(figures.apiMs);
    return figures;
}

bool StationProbe::waitForRecovery(const Figures &before, Figures *after, int boundMs)
{
    const bool recovered = waitUntil(
        [&] {
            const qint64 memory = memoryKiB();
            const int open = descriptors();
            return memory >= 0 && memory * 10 <= before.memoryKiB * (10 + slowdown()) && open >= 0
                && open <= before.descriptors + c_descriptorSlack;
        },
        boundMs);
    *after = sample(QStringLiteral("after"));
    return recovered;
}

bool StationProbe::answersWithinASecond(const Figures &figures)
{
    const qint64 bound = 1000 * slowdown();
    if (figures.windowMs >= 0 && figures.windowMs < bound && figures.apiMs >= 0 && figures.apiMs < bound)
        return true;
    qWarning().noquote() << QStringLiteral("[attack] too slow: window %1 ms, API %2 ms").arg(figures.windowMs).arg(figures.apiMs);
    return false;
}

bool StationProbe::answeredWithinASecond(const QList<Figures> &samples)
{
    bool all = !samples.isEmpty();
    for (const Figures &figures : samples)
        all = answersWithinASecond(figures) && all;
    return all;
}

} // namespace StationTest
