#pragma once

#include <utilities/kernel/d_object.h>
#include <utilities/utilslib_global.h>

#include <QList>
#include <QMap>
#include <QPointer>
#include <QVector>

class DTimer;

/*!
 * Any number of time-outs at once, one per response id.
 *
 * Each running id holds a DTimer of its own; timers are created on demand
 * and reused once idle, so a busy bus does not create a timer per message.
 * start() and stop() may be called from any thread: from another one they
 * only emit signals, and the work is done in the response timer's own
 * thread, where timeout() is emitted; on that thread they do it at once.
 * The object is named "parent_DRespTimer-name".
 */
class UTILSLIB_EXPORT DResponseTimer : public DObject
{
    Q_OBJECT

public:
    //! What getTimer() does with the timer of an id.
    enum EnTimerAction : int {
        CeTaStop = 0, //!< stop the id's time-out (values below 0 act the same)
        CeTaStart = 1, //!< start or restart the id's time-out
        CeTaTimeout = 2, //!< report the id's time-out through timeout()
        CeTaRelease = 3, //!< give the id's timer back to the free ones
    };
    Q_ENUM(EnTimerAction)

    explicit DResponseTimer(const QString &name, QObject *parent = nullptr);

    //! Sets the interval used by starts without one; values of 0 or less are ignored.
    void setInterval(int interval);
    int interval() const { return m_defaultInterval; }
    //! The type of every timer, those made already and those to come; Qt's coarse type by default.
    void setTimerType(Qt::TimerType type);
    Qt::TimerType timerType() const { return m_timerType; }

    /*!
     * Applies \a action to the timer of \a id and returns that timer. An id
     * without a timer is given one, except for a stop or a release, which
     * have nothing to act on and return null. A negative \a interval stands
     * for the default interval. To be called in the response timer's thread.
     */
    DTimer *getTimer(const quint64 &id, EnTimerAction action, int interval = -1);

    //! The ids that hold a timer, ascending, as "(3, 10)".
    QString strList() const;

    //! The work behind start(), stop() and the timers' signals, in the response timer's thread.
    void sltStart(const quint64 &responseId, int interval);
    void sltStop(const quint64 &responseId);
    void sltReleaseTimer(const quint64 &responseId);
    void sltTimeout(const quint64 &responseId);

public slots:
    //! Starts or restarts the time-out of \a responseId; a negative \a interval takes the default one.
    void start(const quint64 &responseId, int interval);
    void start(const quint64 &responseId);
    //! Stops the time-out of \a responseId without a timeout(); an id without one is left alone.
    void stop(const quint64 &responseId);

signals:
    //! Carries start() to the response timer's thread.
    void sigStart(qulonglong responseId, int interval);
    //! Carries stop() to the response timer's thread.
    void sigStop(qulonglong responseId);
    //! The time of \a responseId has run out.
    void timeout(qulonglong responseId);

private:
    int m_defaultInterval = 0;
    Qt::TimerType m_timerType = Qt::CoarseTimer;
    // A slot is an index into m_timers, which never shrinks.
    QVector<QPointer<DTimer>> m_timers;
    QMap<quint64, int> m_slotsById;
    QList<int> m_freeSlots;
};
