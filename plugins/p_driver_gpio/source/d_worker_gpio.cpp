/*
 * Keeps one Blink per value-file path in m_blinks and lets a single timer drive them all. The
 * functions declared in the constructor change that table or write a level at once, and tick()
 * writes the levels that have come due. cbStartBlink() starts the timer; stopBlink(), cbStopAll()
 * or a tick that finds no blink stops it. The table has no lock, so orders and ticks have to run
 * on one thread.
 */
#include "d_worker_gpio.h"

#include "d_gpio_files.h"

#include <utilities/logging/d_utilities_log.h>

#include <QDateTime>
#include <QTimer>

namespace GpioDriver {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_connected = QStringLiteral("connected");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_interval = QStringLiteral("interval");
const QString c_value = QStringLiteral("value");

} // namespace

DWorkerGpio::DWorkerGpio(const QString &name)
    : DAbstractWorker(name)
    , m_blinkTimer(new QTimer(this))
{
    m_blinkTimer->setInterval(c_tickMs);
    connect(m_blinkTimer, &QTimer::timeout, this, &DWorkerGpio::tick);

    declareFunction(QStringLiteral("gpio_connectionChanged"), DWorkerFunction(this, &DWorkerGpio::cbConnectionChanged));
    declareFunction(QStringLiteral("gpio_start_blink"), DWorkerFunction(this, &DWorkerGpio::cbStartBlink));
    declareFunction(QStringLiteral("gpio_stop_blink"), DWorkerFunction(this, &DWorkerGpio::cbStopBlink));
    declareFunction(QStringLiteral("gpio_stop_all"), DWorkerFunction(this, &DWorkerGpio::cbStopAll));
    declareFunction(QStringLiteral("gpio_set_value"), DWorkerFunction(this, &DWorkerGpio::cbSetValue));
}

DWorkerGpio::~DWorkerGpio() = default;

// Stays true even after cbConnectionChanged() has set the status to disconnected: the two are
// independent.
bool DWorkerGpio::isConnected()
{
    return true;
}

bool DWorkerGpio::cbConnectionChanged(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(orderId)
    if (!in.contains(c_connected))
        return false;
    const bool connected = in.value(c_connected).toBool();
    setStatus(connected ? CePsConnected : CePsDisconnected);
    out.insert(c_connected, connected);
    out.insert(c_doneOk, true);
    return true;
}

bool DWorkerGpio::cbStartBlink(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(orderId)
    Q_UNUSED(out)
    if (!in.contains(c_channel) || !in.contains(c_interval))
        return true;
    const QString path = in.value(c_channel).toString();
    // The division drops the remainder: an interval of 125 gives 62 ms. A half period of 0, as
    // from an interval of 1, makes the level change on every tick.
    const int halfPeriod = in.value(c_interval).toInt() / 2;
    const qint64 nextChange = QDateTime::currentMSecsSinceEpoch() + halfPeriod;
    // A blink that is retimed keeps its phase: only a new one starts high.
    Blink &blink = m_blinks[path];
    blink.halfPeriodMs = halfPeriod;
    // Counted from now on every call, so a blink retimed again before its half period ends has its
    // change put off each time.
    blink.nextChangeMs = nextChange;
    if (!m_blinkTimer->isActive())
        m_blinkTimer->start();
    return true;
}

bool DWorkerGpio::cbStopBlink(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(orderId)
    Q_UNUSED(out)
    stopBlink(in.value(c_channel).toString());
    return true;
}

bool DWorkerGpio::cbStopAll(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(orderId)
    Q_UNUSED(in)
    Q_UNUSED(out)
    m_blinkTimer->stop();
    m_blinks.clear();
    return true;
}

bool DWorkerGpio::cbSetValue(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(orderId)
    const QString path = in.value(c_channel).toString();
    // The blink goes first: left in m_blinks, its next due change would overwrite the level
    // written below.
    stopBlink(path);
    if (path.isEmpty()) {
        D_LOG(critical) << "[WORKER GPIO] ERROR: Channel name is empty";
        out.insert(c_doneOk, true);
        return true;
    }
    const bool high = in.value(c_value).toBool();
    const bool written = writeLevel(path, high);
    if (!written)
        D_LOG(critical) << "[WORKER GPIO] ERROR: Cannot write the level" << int(high) << "into" << path;
    out.insert(c_doneOk, written);
    return written;
}

void DWorkerGpio::stopBlink(const QString &path)
{
    if (path.isEmpty() || !m_blinks.remove(path))
        return;
    if (m_blinks.isEmpty())
        m_blinkTimer->stop();
}

void DWorkerGpio::tick()
{
    if (m_blinks.isEmpty()) {
        m_blinkTimer->stop();
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (auto it = m_blinks.begin(); it != m_blinks.end(); ++it) {
        Blink &blink = it.value();
        if (now < blink.nextChangeMs)
            continue;
        // The outcome is not looked at: after a failed write the level still flips and the blink
        // goes on trying.
        writeLevel(it.key(), blink.nextLevel);
        blink.nextLevel = !blink.nextLevel;
        // Counted from the tick that wrote, not from the moment due. With a half period of 120 and
        // ticks 50 ms apart, the change due at 120 happens at 150, the next is due at 270 and
        // happens at 300.
        blink.nextChangeMs = now + blink.halfPeriodMs;
    }
}

bool DWorkerGpio::writeLevel(const QString &path, bool high)
{
    // A blink whose file went away is not logged on every tick.
    return DGpioFiles::writeText(path, DGpioFiles::levelText(high)) == DGpioFiles::WriteOutcome::Written;
}

} // namespace GpioDriver
