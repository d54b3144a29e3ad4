#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace StationTest {

class ProcessStation;

/*!
 * What an attack costs a running station, read from outside as its
 * operator and a plant system would notice: the memory and descriptors of
 * its process (/proc), how long its window takes to answer a question over
 * the UI automation channel, and how long its HTTP API takes to answer
 * GET /getStatus to curl.
 *
 * Each sample() is printed as one line "[attack] <label>: …", so that the
 * figures before, during and after an attack stand in the test's output.
 */
class StationProbe
{
public:
    struct Figures
    {
        qint64 memoryKiB = -1; //!< resident memory
        int descriptors = -1; //!< open file descriptors
        qint64 windowMs = -1; //!< -1: the window did not answer
        qint64 apiMs = -1; //!< -1: the API did not answer
    };

    /*!
     * A probe of \a station, whose API answers at \a apiUrl ("http://127.0.0.1:<port>");
     * \a curlArguments go before the URL (TLS material for an API over TLS).
     */
    StationProbe(ProcessStation &station, const QString &apiUrl, const QStringList &curlArguments = {});

    qint64 memoryKiB() const;
    int descriptors() const;
    //! How long the window takes to answer; -1 when it did not within \a boundMs.
    qint64 windowMs(int boundMs = 5000);
    //! How long GET /getStatus takes; -1 when it failed or took more than \a boundMs.
    qint64 apiMs(int boundMs = 5000);
    //! All four, printed under \a label.
    Figures sample(const QString &label);

    /*!
     * Waits until the memory is back within 10 % of \a before (times
     * slowdown(): an instrumented program keeps more of what it freed) and the
     * descriptors at most at \a before; false when they were not within
     * \a boundMs. The last figures go to \a after.
     */
    bool waitForRecovery(const Figures &before, Figures *after, int boundMs = 20000);

    //! Whether the window and the API both answered within one second (times slowdown()); prints why not.
    static bool answersWithinASecond(const Figures &figures);
    //! Whether there are samples and each of them answered within one second; prints those that did not.
    static bool answeredWithinASecond(const QList<Figures> &samples);

private:
    ProcessStation &m_station;
    QString m_apiUrl;
    QStringList m_curlArguments;
};

} // namespace StationTest
