#include <utilities/network/ping_process_handler.h>

#include <utilities/processes/d_process_runner.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/network/network_share_system.h>

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {

// A failure equal to the last one logged is written again once this many
// repeats have been suppressed.
constexpr int c_suppressedRepeats = 100;

QMutex s_throttleMutex;
QString s_lastLoggedFailure;
int s_repeatCount = 0;

// Both forms of the statistics line: "1 received" and "1 packets received".
const QRegularExpression &statisticsPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(\\d+) packets transmitted, (\\d+) (packets )?received,"));
    return pattern;
}

void logThrottled(const QString &failure)
{
    QMutexLocker locker(&s_throttleMutex);
    if (failure.isEmpty()) {
        s_lastLoggedFailure.clear();
        s_repeatCount = 0;
        return;
    }
    if (failure == s_lastLoggedFailure && s_repeatCount < c_suppressedRepeats) {
        ++s_repeatCount;
        return;
    }
    D_STATIC_LOG(critical) << qUtf8Printable(failure);
    s_lastLoggedFailure = failure;
    s_repeatCount = 0;
}

// The ping's verdict, or a failure text when it gave none.
bool ping(const QString &host, int timeoutMs, QString &failure)
{
    if (host.isEmpty())
        return false;
    if (!NetworkShareSystem::isValidHost(host)) {
        // Shown escaped: the refused text may hold line breaks of its own.
        QString shown;
        QDebug(&shown) << host;
        failure = QStringLiteral("Failure to ping refused network host : ") + shown.trimmed();
        return false;
    }

    DProcessRunner runner;
    QProcessEnvironment environment;
    // The statistics pattern is the English one.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    runner.setExtraEnvironment(environment);
    const DProcessResult result
        = runner.run(NetworkShareSystem::pingProgram(), { QStringLiteral("-c"), QStringLiteral("1"), host }, timeoutMs);
    if (result.status == DProcessResult::FailedToStart || result.status == DProcessResult::TimedOut) {
        failure = QStringLiteral("Failure to ping network host : ") + host;
        return false;
    }

    QByteArray output = result.standardOutput;
    const int nul = output.indexOf('\0');
    if (nul >= 0)
        output.truncate(nul);
    const QString text = QString::fromUtf8(output);
    if (text.isEmpty()) {
        failure = QStringLiteral("Failure to get reply of ping network host : ") + host;
        return false;
    }
    const QRegularExpressionMatch match = statisticsPattern().match(text);
    if (!match.hasMatch()) {
        failure = QStringLiteral("Failure to match reply of ping network host : ") + host;
        return false;
    }
    return match.captured(1) == match.captured(2);
}

} // namespace

bool pingNetworkHost(const QString &host, int timeoutMs)
{
    QString failure;
    const bool answered = ping(host, timeoutMs, failure);
    logThrottled(failure);
    return answered;
}
