#pragma once

#include <utilities/utilslib_global.h>

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>

/*!
 * Bounds how often lines of one kind are written, so that a peer repeating
 * a refused request cannot fill the logs, the message bar and the security
 * log, nor spend the station's time on writing them.
 *
 * Each key (a kind of line and its source, say "sender_not_accepted mes-01")
 * may write burst() lines within a window of windowMs(); further lines of
 * that key in the same window are only counted, and the first line allowed
 * after it is told how many were held back, so that nothing is lost from
 * the count.
 *
 * \code
 * static DLogRateLimiter limiter;
 * int heldBack = 0;
 * if (limiter.allow(reason + QLatin1Char(' ') + sender, &heldBack))
 *     D_LOG(info) << "refused:" << reason << DLogRateLimiter::heldBackText(heldBack);
 * \endcode
 *
 * Thread-safe. At most maxKeys() keys are remembered; past that, the keys
 * whose window is over are forgotten, then, if need be, all of them.
 */
class UTILSLIB_EXPORT DLogRateLimiter
{
public:
    static constexpr int c_defaultBurst = 10;
    static constexpr int c_defaultWindowMs = 10000;
    static constexpr int c_defaultMaxKeys = 1024;

    explicit DLogRateLimiter(int burst = c_defaultBurst, int windowMs = c_defaultWindowMs,
                             int maxKeys = c_defaultMaxKeys);

    /*!
     * Whether a line of \a key may be written now. When it may, \a heldBack
     * (when given) gets the number of lines of \a key held back since the
     * last one allowed, and that count starts again at 0.
     */
    bool allow(const QString &key, int *heldBack = nullptr);

    //! " (N more not logged)" for a count above 0, empty otherwise: the tail of the line allowed.
    static QString heldBackText(int heldBack);

    int burst() const { return m_burst; }
    int windowMs() const { return m_windowMs; }
    int maxKeys() const { return m_maxKeys; }

private:
    struct Window
    {
        qint64 startMs = 0;
        int written = 0;
        int heldBack = 0;
    };

    void forgetOldKeys(qint64 nowMs);

    const int m_burst;
    const int m_windowMs;
    const int m_maxKeys;
    QMutex m_mutex;
    QElapsedTimer m_clock;
    QHash<QString, Window> m_windows;
};
