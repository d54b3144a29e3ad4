#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <functional>

namespace StationTest {

class HeldConnections;

/*!
 * \file
 * The attacks of a peer on the plant network, each a bounded piece a test
 * composes with its own checks: each ends by itself within the time it is
 * given, leaves nothing running behind it, and calls \a meanwhile (when
 * set) at least once a second while it lasts, so that the test can sample the
 * station during the attack (StationProbe::sample()) or serve its own
 * clients' event loop.
 *
 * Connections an attack holds open on purpose (idle, silent in their TLS
 * handshake, one byte a second) are HeldConnections the test owns and
 * closes when it wants the attack over.
 */

//! Called while an attack lasts.
using WhileAttacking = std::function<void()>;

//! How an attack that sends a flood ended.
struct FloodOutcome
{
    bool finished = false; //!< the client sent everything within the bound
    int exitCode = -1; //!< the client's exit code
    qint64 elapsedMs = 0;
};

/*!
 * Publishes each of \a messages to \a topic on the broker at
 * 127.0.0.1:\a brokerPort at QoS 1, as fast as the broker takes them, with
 * one mosquitto_pub reading one message a line (a message holds no line
 * break); \a clientArguments go to it first. Bounded by \a boundMs.
 */
FloodOutcome publishMqttMessages(quint16 brokerPort, const QString &topic, const QByteArrayList &messages,
    int boundMs, const WhileAttacking &meanwhile = {}, const QStringList &clientArguments = {});

/*!
 * Publishes \a count start commands of \a sender to \a topic on the broker
 * at 127.0.0.1:\a brokerPort at QoS 1, as fast as the broker takes them,
 * with one mosquitto_pub; \a clientArguments (a user and password) go to
 * it first. Bounded by \a boundMs.
 */
FloodOutcome floodMqttCommands(quint16 brokerPort, const QString &topic, int count, const QString &sender,
    int boundMs, const WhileAttacking &meanwhile = {}, const QStringList &clientArguments = {});

//! How a client that never reads its answers ended.
struct UnreadAnswersOutcome
{
    qint64 sentBytes = 0; //!< the requests the station took
    bool dropped = false; //!< the station closed the connection
    qint64 elapsedMs = 0; //!< until it was dropped, or the bound
};

/*!
 * A Modbus TCP client of 127.0.0.1:\a port that sends read requests of 50
 * holding registers in a loop, on a small receive window, and never reads
 * an answer; it goes on until the station drops it or \a boundMs has passed.
 */
UnreadAnswersOutcome requestWithoutReading(quint16 port, int boundMs, const WhileAttacking &meanwhile = {});

//! How many clients that never read their answers ended.
struct UnreadAnswersFloodOutcome
{
    int connections = 0; //!< connections started, first ones and those after each drop
    int dropped = 0; //!< connections the station closed
    qint64 sentBytes = 0; //!< the requests the station took
    qint64 elapsedMs = 0;
};

/*!
 * \a clients Modbus TCP clients of 127.0.0.1:\a port that send read
 * requests of 50 holding registers in a loop, as fast as the station takes
 * them, on small receive windows, and never read an answer; a client the
 * station drops connects again at once. Goes on for \a durationMs.
 */
UnreadAnswersFloodOutcome requestWithoutReadingFromMany(quint16 port, int clients, int durationMs,
    const WhileAttacking &meanwhile = {});

//! How a flood of short connections ended.
struct ConnectionFloodOutcome
{
    int connections = 0; //!< connections the system completed
    int answered = 0; //!< connections on which the station answered something
    qint64 elapsedMs = 0;
};

/*!
 * Floods 127.0.0.1:\a port with short connections for \a durationMs, from
 * a thread of its own: rounds of \a perRound connections at once, each
 * sending \a request as soon as it is connected and closed a moment later,
 * answered or not. The station's own clients (the test's probe) meet the
 * flood while \a meanwhile runs.
 */
ConnectionFloodOutcome floodConnections(quint16 port, const QByteArray &request, int perRound, int durationMs,
    const WhileAttacking &meanwhile = {});

//! How clients that never read their answers ended.
struct UnreadRequestsOutcome
{
    int dropped = 0; //!< clients the station closed
    qint64 elapsedMs = 0; //!< until the last was dropped, or the bound
};

/*!
 * Writes \a request again and again on every connection of \a clients
 * (receive buffers made small) and never reads an answer, until the
 * station has dropped each of them or \a boundMs has passed.
 */
UnreadRequestsOutcome sendWithoutReading(HeldConnections &clients, const QByteArray &request, int boundMs,
    const WhileAttacking &meanwhile = {});

/*!
 * \a count uploads at once of the file \a path to \a url with curl (each at
 * 40 MB/s at most, as application/octet-stream under file names of their
 * own), bounded by \a boundMs; the HTTP status of each ("exit <n>" when
 * curl failed), sorted.
 */
QStringList uploadAtOnce(const QString &url, const QString &path, int count, int boundMs,
    const WhileAttacking &meanwhile = {});

/*!
 * Writes one byte of a request a second on every connection of \a slow for
 * \a durationMs, as a client that holds a connection by trickling.
 */
void trickleRequests(HeldConnections &slow, int durationMs, const WhileAttacking &meanwhile = {});

/*!
 * Writes a file of \a mebibytes MiB at \a path, for an upload too large for
 * a route; false when it could not be written whole.
 */
bool writeLargeFile(const QString &path, int mebibytes);

} // namespace StationTest
