/*
 * Measures running time in whole seconds and formats it for display. The timer only prompts a
 * refresh and marks whether the chrono runs; the time itself is the distance between a nanosecond
 * clock and m_startTime, plus the seconds kept from earlier stretches. Warning and runout are set
 * from within displayValue(), so these statuses advance only when the text is requested.
 */
#include <sequencer/run/d_gui_chrono.h>

#include <utilities/configuration/d_main_configuration_lock.h>
#include <utilities/logging/d_utilities_log.h>

#include <QElapsedTimer>
#include <QJsonValue>
#include <QReadLocker>
#include <QTimer>

namespace {

constexpr qint64 c_nanosecondsPerSecond = 1000000000;
const QString c_noTime = QStringLiteral("--:--:--");

DGuiChrono::TimeSource &timeSource()
{
    static DGuiChrono::TimeSource source;
    return source;
}

qint64 monotonicNanoseconds()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.nsecsElapsed();
}

QString twoDigits(qint64 value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

DGuiChrono::DGuiChrono(const QSharedPointer<QJsonObject> &configObject, QObject *parent)
    : DObject(QStringLiteral("GuiChrono"), parent)
    , m_chronoTimer(new QTimer(this))
{
    connect(m_chronoTimer, &QTimer::timeout, this, &DGuiChrono::sigDisplayValueUpdated);
    m_chronoTimer->setInterval(DisplayInterval);

    setStatus(StNotRunning);

    if (!configObject) {
        D_LOG(critical) << "ERROR: DGuiChrono: configObject is null";
        return;
    }
    // The lock covers the reads from the shared configuration. Without the key, the threshold
    // keeps its initial value.
    QReadLocker locker(&mainConfigurationLock());
    const QJsonObject general = configObject->value(QStringLiteral("general")).toObject();
    const auto threshold = general.constFind(QStringLiteral("sequenceWarningThreshold"));
    if (threshold != general.constEnd())
        m_warningThreshold = threshold->toVariant().toInt();
}

DGuiChrono::~DGuiChrono() = default;

// The source is shared by all chronos and must deliver nanoseconds; an empty one restores the
// built-in clock. Changing it during a run mixes two time bases.
void DGuiChrono::setTimeSource(const TimeSource &source)
{
    timeSource() = source;
}

qint64 DGuiChrono::now()
{
    const TimeSource &source = timeSource();
    return source ? source() : monotonicNanoseconds();
}

qint64 DGuiChrono::runningSeconds() const
{
    return (now() - m_startTime) / c_nanosecondsPerSecond;
}

int DGuiChrono::getElapsedSeconds() const
{
    // While running, the offset is already part of m_startTime; before that it is still separate.
    // With 60 s kept and an offset of 30, the result is 90 before the start and 60 + 30 right
    // after it.
    if (m_chronoTimer && m_chronoTimer->isActive())
        return int(m_elapsedBefore + runningSeconds());
    return int(m_offset + m_elapsedBefore);
}

void DGuiChrono::startChrono()
{
    if (!m_chronoTimer) {
        D_LOG(critical) << "ERROR: m_chronoTimer is null";
        return;
    }
    m_startTime = now();
    if (m_offset != 0) {
        m_startTime -= qint64(m_offset) * c_nanosecondsPerSecond;
        m_offset = 0;
    }
    m_chronoTimer->start();
    setStatus(StRunning);
}

void DGuiChrono::setOffset(int offset)
{
    if (offset > MaxOffset) {
        D_LOG(warning) << "DGuiChrono::setOffset : implausible offset ignored :" << offset << "s";
        return;
    }
    // Zero and negative offsets are ignored without a log, so a pending offset is cleared only by
    // a start or a reset.
    if (offset > 0)
        m_offset = offset;
}

void DGuiChrono::setStatus(DGuiChrono::EnStatus status)
{
    m_status = status;
    emit sigStatusChanged();
}

void DGuiChrono::setWarningThreshold(int newWarningThreshold)
{
    m_warningThreshold = newWarningThreshold;
}

void DGuiChrono::setSequenceTime(int newSequenceTime)
{
    m_sequenceTime = newSequenceTime;
}

void DGuiChrono::pauseChrono()
{
    if (!m_chronoTimer) {
        D_LOG(critical) << "ERROR: m_chronoTimer is null";
        return;
    }
    // Must precede stop(), because the active timer is the running flag; testing it keeps a second
    // pause from adding the same stretch again. Fractions are dropped: 59.9 s adds 59.
    if (m_chronoTimer->isActive())
        m_elapsedBefore += runningSeconds();
    m_chronoTimer->stop();
    setStatus(StNotRunning);
}

void DGuiChrono::stopChrono()
{
    pauseChrono();
}

// Clears the target time too, so it must be set again for warning and runout to work; the
// threshold stays.
void DGuiChrono::resetChrono()
{
    setStatus(StNotRunning);
    m_elapsedBefore = 0;
    if (m_chronoTimer)
        m_chronoTimer->stop();
    m_offset = 0;
    m_sequenceTime = 0;
}

QString DGuiChrono::displayValue()
{
    if (!m_chronoTimer) {
        D_LOG(critical) << "ERROR: m_chronoTimer is null";
        return c_noTime;
    }
    if (!m_chronoTimer->isActive())
        return c_noTime;

    const qint64 elapsed = runningSeconds() + m_elapsedBefore;
    // 3725 s gives 01:02:05; from 100 hours on, the hour part grows wider.
    const QString text = twoDigits(elapsed / 3600) + QLatin1Char(':') + twoDigits((elapsed % 3600) / 60)
        + QLatin1Char(':') + twoDigits(elapsed % 60);

    if (m_sequenceTime > 0) {
        // 64-bit, so that a large target times a large percentage cannot wrap.
        const qint64 warningAt = qint64(m_sequenceTime) * m_warningThreshold / 100;
        // Runout is tested first, since a time past the target normally exceeds the warning limit
        // too. With a target of 200 s and a threshold of 80, warning starts at 160 s and runout at
        // 200 s. A threshold of 0 turns the warning off.
        if (elapsed >= m_sequenceTime)
            setStatus(StRunout);
        else if (m_warningThreshold > 0 && elapsed >= warningAt)
            setStatus(StWarning);
    }
    return text;
}
