#pragma once

#include <plugins_management/workers/d_abstract_worker.h>

#include <QHash>
#include <QString>

class QTimer;

namespace GpioDriver {

/*!
 * The GPIO driver's worker: it writes the outputs and makes them blink,
 * one instruction at a time, in the order they come.
 *
 * Its functions, each taking the value file of one output as "channel":
 * - "gpio_set_value" {"channel", "value"}: ends that output's blink and
 *   writes the level; it fails, answering {"doneOk": false}, when the file
 *   cannot be written;
 * - "gpio_start_blink" {"channel", "interval"}: blinks the output with the
 *   period "interval" (ms), half high and half low, starting high half a
 *   period later; a blink already running keeps its phase;
 * - "gpio_stop_blink" {"channel"} and "gpio_stop_all": end one blink or
 *   all of them, leaving the levels as they are;
 * - "gpio_connectionChanged" {"connected"}: the element's state, which the
 *   worker reports as its status.
 *
 * All blinks run on one 50 ms tick, which runs only while something
 * blinks: a level lasts its half period rounded up to the next tick.
 *
 * The GPIO files are always there, so the worker counts as connected and
 * never refuses an instruction for want of a link.
 */
class DWorkerGpio : public DAbstractWorker
{
    Q_OBJECT

public:
    explicit DWorkerGpio(const QString &name);
    ~DWorkerGpio() override;

    bool isConnected() override;

    //! The period of the blink tick.
    static constexpr int c_tickMs = 50;

private:
    struct Blink
    {
        int halfPeriodMs = 0;
        qint64 nextChangeMs = 0;
        bool nextLevel = true;
    };

    bool cbConnectionChanged(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    bool cbStartBlink(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    bool cbStopBlink(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    bool cbStopAll(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    bool cbSetValue(qulonglong orderId, const QVariantMap &in, QVariantMap &out);

    void stopBlink(const QString &path);
    void tick();
    //! Writes \a high into the value file \a path; false when the file did not take it.
    bool writeLevel(const QString &path, bool high);

    QHash<QString, Blink> m_blinks;
    QTimer *m_blinkTimer = nullptr;
};

} // namespace GpioDriver
