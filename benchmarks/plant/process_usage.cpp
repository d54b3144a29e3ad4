/*
 * Samples a process's processor time and memory from the text files under /proc, and turns two
 * such samples into a share of one core. A sample becomes valid only once its processor time has
 * been parsed, and corePercentSince() answers 0 unless both samples are valid and in order of
 * time.
 */
#include "process_usage.h"

#include "plant_mqtt_client.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <unistd.h>

namespace PlantBenchmark {

namespace {

// Gives an empty array when the file cannot be opened, which of() turns into an invalid sample for
// "stat" and into zero memory figures for the others.
QByteArray procFile(qint64 pid, const char *name)
{
    const QString path = pid == 0 ? QStringLiteral("/proc/self/%1").arg(QLatin1String(name))
                                  : QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

ProcessUsage ProcessUsage::of(qint64 pid)
{
    ProcessUsage usage;
    usage.sampledNs = monotonicNs();
    const QByteArray stat = procFile(pid, "stat");
    // The command name, in parentheses, may hold spaces: the fields start after its last ')'.
    const int nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return usage;
    // Skipping ") " puts field 3 at index 0, so field n is at n - 3: 14 and 15 become 11 and 12.
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    // From the state (field 3): utime is field 14, stime field 15.
    if (fields.size() < 13)
        return usage;
    usage.cpuTicks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    const auto kib = [](const QByteArray &line) {
        return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
    };
    for (const QByteArray &line : procFile(pid, "status").split('\n')) {
        if (line.startsWith("VmRSS:"))
            usage.residentKiB = kib(line);
    }
    for (const QByteArray &line : procFile(pid, "smaps_rollup").split('\n')) {
        if (line.startsWith("Pss:"))
            usage.proportionalKiB = kib(line);
        else if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
            usage.privateKiB += kib(line);
    }
    usage.valid = true;
    return usage;
}

double ProcessUsage::corePercentSince(const ProcessUsage &earlier) const
{
    if (!valid || !earlier.valid || sampledNs <= earlier.sampledNs)
        return 0;
    // With 100 ticks a second, 50 ticks over 2 s are 0.5 s of processor time, or 25 per cent;
    // several busy threads can exceed 100.
    const double seconds = double(cpuTicks - earlier.cpuTicks) / double(sysconf(_SC_CLK_TCK));
    return 100.0 * seconds / (double(sampledNs - earlier.sampledNs) / 1e9);
}

} // namespace PlantBenchmark
