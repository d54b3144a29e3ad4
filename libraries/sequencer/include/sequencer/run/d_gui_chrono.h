#pragma once

#include <sequencer/sequencerlib_global.h>

#include <utilities/kernel/d_object.h>

#include <QJsonObject>
#include <QSharedPointer>
#include <QString>

#include <functional>

class QTimer;

/*!
 * The run chronometer of a running sequence: the run's elapsed time in
 * whole seconds, shown as hours, minutes and seconds while it runs, and
 * compared with the sequence's target time. Past a share of the target
 * (the configuration's "general"."sequenceWarningThreshold" percent, 90 by
 * default) it reports StWarning, past the target StRunout.
 *
 * Time is read from a monotonic clock, never from the wall clock: a clock
 * set during a run (a panel booting with a wrong date and then synchronised)
 * must not make the elapsed time jump. Saved elapsed times come back as plain
 * seconds through setOffset().
 *
 * The 500 ms timer only tells QML to read displayValue again; the text and
 * the warning status are computed when the value is read.
 *
 * Lives on the thread of the running sequence; nothing is locked.
 */
class SEQUENCERLIB_EXPORT DGuiChrono : public DObject
{
    Q_OBJECT
    Q_PROPERTY(QString displayValue READ displayValue NOTIFY sigDisplayValueUpdated)
    Q_PROPERTY(DGuiChrono::EnStatus status READ status NOTIFY sigStatusChanged)

public:
    enum EnStatus : int {
        StNotRunning = 0,
        StRunning = 1,
        StWarning = 2,
        StRunout = 3,
    };
    Q_ENUM(EnStatus)

    //! A source of monotonic time in nanoseconds.
    using TimeSource = std::function<qint64()>;

    //! The display refresh interval, in ms.
    static constexpr int DisplayInterval = 500;
    //! The warning threshold without configuration, in percent of the target time.
    static constexpr int DefaultWarningThreshold = 90;
    //! The longest offset taken, in seconds (30 days).
    static constexpr int MaxOffset = 2592000;

    //! A stopped chronometer; \a configObject (may be null) gives the warning threshold.
    explicit DGuiChrono(const QSharedPointer<QJsonObject> &configObject, QObject *parent = nullptr);
    ~DGuiChrono() override;

    //! "hh:mm:ss" of the elapsed time while running, "--:--:--" otherwise; updates the warning status.
    QString displayValue();
    EnStatus status() const { return m_status; }
    //! The elapsed run time in whole seconds, the offset included while stopped.
    int getElapsedSeconds() const;

    /*!
     * Replaces the clock of every chronometer by \a source; an empty source
     * restores the monotonic system clock. A test seam: call it on the thread
     * of the chronometers, while none runs.
     */
    static void setTimeSource(const TimeSource &source);

public slots:
    //! Starts counting; a pending offset is counted in once.
    void startChrono();
    //! Stores 1 to MaxOffset seconds to count in at the next start; logs larger values, ignores others.
    void setOffset(int offset);
    void setOffset() { setOffset(0); }
    void setStatus(DGuiChrono::EnStatus status);
    void setWarningThreshold(int newWarningThreshold);
    void setSequenceTime(int newSequenceTime);
    //! Stops counting, keeping the elapsed seconds.
    void pauseChrono();
    //! The same as pauseChrono().
    void stopChrono();
    //! Stops and clears everything but the warning threshold.
    void resetChrono();

signals:
    void sigDisplayValueUpdated();
    void sigStatusChanged();

private:
    static qint64 now();
    qint64 runningSeconds() const;

    QTimer *m_chronoTimer = nullptr;
    EnStatus m_status = StNotRunning;
    int m_offset = 0;
    int m_sequenceTime = 0;
    int m_warningThreshold = DefaultWarningThreshold;
    qint64 m_startTime = 0;
    qint64 m_elapsedBefore = 0;
};
