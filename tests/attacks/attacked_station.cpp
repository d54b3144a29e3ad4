#include "attacked_station.h"

#include "plant_clients.h"

#include <test_support/sanitizer_build.h>
#include <test_support/wait_helpers.h>

#include <QFileInfo>
#include <QTest>

#include <limits>

#include <sys/resource.h>

namespace StationTest {

AttackedStation::AttackedStation(const QString &programPath)
    : m_program(programPath)
{
    m_program.keepOutputOnFailure(QString::fromLatin1(QTest::currentTestFunction()));
    // An instrumented program holds what it frees (256 MB of it by default)
    // before using it again, to catch a late use: with a small hold, its
    // resident memory says what it keeps, as the attacks measure it.
    const QString sanitizerOptions = qEnvironmentVariable("ASAN_OPTIONS");
    if (c_addressSanitizer && !sanitizerOptions.isEmpty())
        m_program.setEnvironment(QStringLiteral("ASAN_OPTIONS"), sanitizerOptions + QStringLiteral(":quarantine_size_mb=16"));
}

AttackedStation::~AttackedStation() = default;

bool AttackedStation::start(ProcessStation::Setup setup, const QString &scheme, const QStringList &curlArguments)
{
    if (setup.name.isEmpty())
        setup.name = QStringLiteral("ATK-01");
    return m_program.prepare(setup) && startPrepared(scheme, curlArguments);
}

bool AttackedStation::startPrepared(const QString &scheme, const QStringList &curlArguments, Readiness readiness)
{
    if (!m_program.start())
        return false;
    if (!m_program.window().waitForProperty(
            QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true, 2 * c_eventuallyMs))
        return false;
    if (!limitDescriptors(c_descriptorLimit))
        return false;
    m_probe = std::make_unique<StationProbe>(
        m_program, QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_program.apiPort()), curlArguments);
    if (readiness == Readiness::WindowShows)
        return true;
    // Ready once the API answers.
    return waitUntil([&] { return m_probe->apiMs() >= 0; }, 2 * c_eventuallyMs);
}

QString AttackedStation::output()
{
    return m_program.output().text();
}

QString AttackedStation::securityLog() const
{
    for (const QString &file : m_program.files()) {
        if (QFileInfo(file).fileName() == QLatin1String("security.log"))
            return QString::fromUtf8(fileContents(file));
    }
    return QString();
}

bool AttackedStation::recoversFrom(const StationProbe::Figures &before, int boundMs)
{
    StationProbe::Figures after;
    const bool recovered = m_probe->waitForRecovery(before, &after, boundMs);
    return StationProbe::answersWithinASecond(after) && recovered;
}

bool AttackedStation::limitDescriptors(int soft)
{
    int exitCode = -1;
    runClient(QStringLiteral("prlimit"),
        { QStringLiteral("--pid"), QString::number(m_program.processId()),
            QStringLiteral("--nofile=%1:%2").arg(soft).arg(c_descriptorLimit) },
        &exitCode);
    return exitCode == 0;
}

bool AttackedStation::raiseOwnDescriptorLimit(int needed)
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    // A run under "ulimit -n 1024" lowers the hard limit too: a process that
    // may raise it (root, or one with CAP_SYS_RESOURCE) does, for the attacker alone.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < rlim_t(needed)) {
        const rlimit raised { rlim_t(needed), rlim_t(needed) };
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            return true;
    }
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= rlim_t(needed);
}

int AttackedStation::ownDescriptorLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    return limit.rlim_cur == RLIM_INFINITY ? std::numeric_limits<int>::max() : int(qMin<rlim_t>(limit.rlim_cur, 1 << 30));
}

} // namespace StationTest
