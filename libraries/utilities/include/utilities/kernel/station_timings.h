#pragma once

#include <utilities/utilslib_global.h>

#include <QByteArray>
#include <QVector>

#include <initializer_list>

/*!
 * One wait of the station, under its name in the table of waits
 * (StationTimings): "hytorc.hcp.response" and the 8000 ms the station runs
 * on. A code that waits declares its waits as constants and reads ms() when
 * its timer starts, so that a test that shortened the wait is heard by the
 * next wait that starts:
 *
 * \code
 * constexpr StationTiming c_lockAnswer { "haitor.lock.answer", 2000 };
 * m_timer.start(c_lockAnswer.ms());
 * \endcode
 *
 * A few entries are counts that bound a wait (the checks of a busy flag,
 * the restarts of an exchange); they live in the same table so that a test
 * shortens a whole wait in one place.
 */
class StationTiming
{
public:
    constexpr StationTiming(const char *name, int defaultValue)
        : m_name(name)
        , m_defaultValue(defaultValue)
    {
    }

    //! Its name in the table, dotted: "<unit>.<exchange>.<wait>".
    constexpr const char *name() const { return m_name; }
    //! The value the station runs on, in milliseconds (or a count, for the few counts).
    constexpr int defaultValue() const { return m_defaultValue; }
    //! The value in force: the default unless a test overrode it.
    inline int ms() const;
    //! The same as ms(), for the entries that are counts.
    int count() const { return ms(); }

private:
    const char *m_name;
    int m_defaultValue;
};

/*!
 * The station's table of named waits. Every wait runs on its default; only
 * tests change one, through an Override whose life bounds the change, or,
 * for a test that starts the program as a process, through the
 * environment variable "STATION_TIMINGS" read once when the table is first
 * used: comma-separated "<name>=<value>" entries, such as
 * "results.closedRuns.settle=500,hytorc.hcp.response=1000". An entry that
 * is no name with a whole number of zero or more is left out (and said
 * on the standard error). A station is never started with the variable.
 *
 * The table lives in this shared library, loaded once per process, so a
 * plug-in file the plug-in manager loaded and the test program that loaded
 * it read the same values. Reads come from any thread; while no Override
 * lives, a read costs one atomic load.
 */
class UTILSLIB_EXPORT StationTimings
{
public:
    //! The value of the wait \a name: \a defaultValue unless a test overrode it.
    static int value(const char *name, int defaultValue);

    /*!
     * Shortens (or lengthens) waits for as long as it lives, for tests:
     *
     * \code
     * const StationTimings::Override shortWaits { { c_lockAnswer, 100 }, { c_connect, 300 } };
     * \endcode
     *
     * Its destruction gives every wait it named back the value it had before
     * it, so one test cannot leave short waits to the next, and overrides
     * nest. Overrides end in the reverse order of their making, as scoped
     * objects do. Waits already running keep the value they started with.
     */
    class UTILSLIB_EXPORT Override
    {
    public:
        struct Entry
        {
            Entry(const StationTiming &timing, int value)
                : name(timing.name())
                , value(value)
            {
            }
            Entry(const char *name, int value)
                : name(name)
                , value(value)
            {
            }
            QByteArray name;
            int value;
        };

        //! For an override a test keeps in a member: `m_waits.emplace(Override::Entries { … })`.
        using Entries = std::initializer_list<Entry>;

        Override(Entries entries);
        ~Override();

        Override(const Override &) = delete;
        Override &operator=(const Override &) = delete;

    private:
        struct Previous
        {
            QByteArray name;
            bool present;
            int value;
        };
        QVector<Previous> m_previous;
    };
};

inline int StationTiming::ms() const
{
    return StationTimings::value(m_name, m_defaultValue);
}
