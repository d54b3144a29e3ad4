#pragma once

#include "process_station.h"
#include "station_probe.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace StationTest {

/*!
 * The built station program under attack: a ProcessStation on a station
 * folder of its own, limited once it is up to the 1024 descriptors that
 * Debian gives services, with the StationProbe that times its window and
 * its API and reads its memory and descriptors.
 *
 * \code
 * AttackedStation station;
 * QVERIFY(station.start({}));
 * const StationProbe::Figures before = station.probe().sample("before");
 * ... the attack, sampling station.probe() meanwhile ...
 * QVERIFY(station.recoversFrom(before));
 * \endcode
 */
class AttackedStation
{
public:
    //! The descriptor limit the station runs under.
    static constexpr int c_descriptorLimit = 1024;

    //! A station of the program \a programPath; its output is kept when the current test function fails.
    explicit AttackedStation(const QString &programPath);
    ~AttackedStation();

    /*!
     * Writes the station's files (named "ATK-01" unless \a setup names it)
     * and starts it; returns once its login shows, its descriptors are
     * limited and its API answers over \a scheme (curl given \a
     * curlArguments before the URL). False when any of it failed.
     */
    bool start(ProcessStation::Setup setup, const QString &scheme = QStringLiteral("http"),
        const QStringList &curlArguments = {});

    //! When a start is over.
    enum class Readiness {
        ApiAnswers, //!< once the API answers as well
        WindowShows, //!< once the login shows, whether the API answers or not (its port taken, say)
    };

    /*!
     * Starts the station on the files program().prepare() wrote and the test
     * then changed; returns as start() does, or once its window shows when
     * \a readiness says so.
     */
    bool startPrepared(const QString &scheme = QStringLiteral("http"), const QStringList &curlArguments = {},
        Readiness readiness = Readiness::ApiAnswers);

    ProcessStation &program() { return m_program; }
    StationProbe &probe() { return *m_probe; }
    //! What the station has printed so far.
    QString output();
    //! The station's security log file, read whole (empty before its first event).
    QString securityLog() const;

    /*!
     * Whether, once an attack is over, the station's memory comes back
     * within 10 % of \a before and its descriptors to their level before
     * (within \a boundMs), and its window and its API then answer within a
     * second.
     */
    bool recoversFrom(const StationProbe::Figures &before, int boundMs = 20000);

    /*!
     * Sets the descriptor limit of the running station to \a soft (the hard
     * limit to c_descriptorLimit) with the prlimit command.
     */
    bool limitDescriptors(int soft);

    /*!
     * Raises the test process's own descriptor limit to its hard limit, for
     * the thousands of connections of an attacker, and the hard limit to
     * \a needed where it is lower and the process may raise it (a run under
     * "ulimit -n 1024" as root); false when fewer than \a needed are then
     * allowed.
     */
    static bool raiseOwnDescriptorLimit(int needed = 4096);
    //! The descriptors the test process may hold now (its soft limit).
    static int ownDescriptorLimit();

private:
    ProcessStation m_program;
    std::unique_ptr<StationProbe> m_probe;
};

} // namespace StationTest
