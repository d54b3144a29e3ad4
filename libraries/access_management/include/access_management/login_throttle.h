#pragma once

#include <access_management/accessguard_global.h>

#include <QtGlobal>

#include <functional>

/*!
 * Slows logins tried at machine speed down: a few refused logins in a row
 * cost nothing, and from then on each further attempt waits longer, twice
 * as long each time, up to c_longestWaitMs.
 *
 * An attempt that comes while the wait runs is not tried at all, whatever
 * it would have given: the right badge straight after hundreds of wrong
 * ones waits like any other. Only an attempt tried and refused counts, and
 * it is counted from when it came; a login accepted ends the series, and
 * so does a pause of c_forgetAfterMs without a refusal.
 *
 * A person at the station never meets it: the first c_freeRefusals
 * refusals in a row wait for nothing, and a scanner's pace is far slower
 * than the waits that follow. What counts is the owner's choice: the
 * access control counts only the attempts that have no other destination.
 *
 * A plain class with a clock of its own (monotonic milliseconds), which a
 * test replaces. Used on one thread.
 */
class ACCESSGUARD_EXPORT LoginThrottle
{
public:
    //! Refusals in a row that make no attempt wait.
    static constexpr int c_freeRefusals = 5;
    //! The wait after them, doubled at each further refusal.
    static constexpr qint64 c_firstWaitMs = 1000;
    static constexpr qint64 c_longestWaitMs = 60000;
    //! A series of refusals ends after this long without one.
    static constexpr qint64 c_forgetAfterMs = 5 * 60000;

    //! Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    //! A throttle on \a clock (the system's monotonic clock when empty).
    explicit LoginThrottle(Clock clock = {});

    //! How long an attempt must still wait before it may be tried; 0 when it may be now.
    qint64 waitMs() const;
    /*!
     * An attempt tried and refused. True when it is the one that makes the
     * next attempts wait, once per series: the moment to say so.
     */
    bool refused();
    //! A login accepted: the series ends.
    void accepted();
    int refusalsInARow() const;

private:
    //! The series is over when its last refusal is that old.
    void forgetAnOldSeries() const;

    Clock m_clock;
    mutable int m_refusals = 0;
    qint64 m_lastRefusalMs = 0;
};
